#pragma once
// Memo1: the raw-text view over the document text.

#include "documents/DocumentText.h"

#include <QPlainTextEdit>

namespace kivora {

class DocumentView final : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit DocumentView(QWidget* parent = nullptr);

    // The lines shown; the view never owns them.
    void setDocumentText(DocumentText* text);
    // Shows the lines again after they were rewritten from outside the view.
    void refresh();
    void setNoWordWrap(bool noWrap);
    void setExpertColours(bool expert);

private:
    DocumentText* text_ = nullptr;
};

} // namespace kivora

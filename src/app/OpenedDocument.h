#pragma once
// What one open produced: the document's text, its parsed tree, the kind its
// first line shows, the reader's result and its PDF.
// The main window keeps exactly one OpenedDocument and shows it; new
// capabilities read it rather than the window's controls.
//
// An open is a short sequence of core steps, so the window can ask its
// questions in between ("open this PDF instead?", "open it anyway?"):
//
//   readDocument       the file → text and kind          (throws when unreadable)
//   parseDocument      its bytes → tree                  (throws the XML reader's message)
//   takeEmbeddedPdf    its tree → the PDF's bytes, in memory
//   interpretDocument  the tree → the reader's result
//
// openDocument runs them all for callers that ask nothing.

#include "documents/DocumentText.h"
#include "documents/UblReader.h"
#include "documents/VatReader.h"
#include "documents/XmlTree.h"

#include "base/PrivateFolder.h"

#include <memory>
#include <string>
#include <string_view>
#include <variant>

namespace kivora {

// The reader's result: an invoice or credit note (also an unrecognised root,
// whose view carries only the message), a VAT declaration, or nothing read yet.
using DocumentReading = std::variant<std::monostate, UblView, VatConsignmentView>;

struct OpenedDocument {
    std::string path;                     // the file opened (CurrentFile)
    DocumentText text;                    // its lines as Memo1 shows them and the edits rewrite them
    DocumentKind kind = DocumentKind::Unknown;
    std::shared_ptr<const XmlTree> tree;  // the parsed document; kept from before when parsing failed
    DocumentReading reading;              // what the reader made of tree
    // The PDF attachment decoded from tree, shared with the preview that shows
    // it; null when there is none (or the preview shows a PDF file itself).
    std::shared_ptr<const std::string> pdfBytes;
    // The temporary PDF copy (TempPdfFile): its folder, its name there, and the
    // two joined, as the preview's status shows it and other programs get it.
    // A PDF file opened itself is copied there at once, pdfBytes only when
    // another program needs the file (writePdfCopy).
    std::shared_ptr<const PrivateFolder> tempFolder;
    std::string tempPdfName;
    std::string tempPdfPath;
    bool changed = false;                 // the text changed since it was opened or saved
};

// Reads the file whole into doc.text and recognises its kind from the first
// line; doc.path becomes path, and the previous doc.pdfBytes is forgotten.
// Returns the bytes for parseDocument. Throws
// std::runtime_error with the system's reason when the file cannot be read
// (doc.text is then left as it was).
struct DocumentBytes {
    std::string copy;                  // the file's bytes, when the text holds them converted
    const DocumentText* text = nullptr;  // else the text, whose block is the file's bytes
    // The file's bytes; valid while the text is not changed.
    std::string_view view() const;
};
DocumentBytes readDocument(OpenedDocument& doc, const std::string& path);

// Parses the document's bytes into doc.tree, and forgets the reading of the
// previous tree. Throws std::runtime_error with the XML reader's message,
// line and column; doc.tree and doc.reading then stay as they were.
void parseDocument(OpenedDocument& doc, std::string_view bytes);

enum class EmbeddedPdf {
    Found,    // doc.pdfBytes holds the PDF
    Empty,    // the payload decoded to nothing: nothing to show, and nothing to report
    Missing,  // no tree, or no PDF attachment in it
};

// True for the names the temporary PDF copies get: "<number>Temp.PDF" (up to
// six digits, or none).
bool isTemporaryPdfName(std::string_view name);

// Makes name in folder the document's temporary PDF copy (nothing is written);
// a null folder leaves it without one.
void useTempPdf(OpenedDocument& doc, std::shared_ptr<const PrivateFolder> folder, std::string name);

// Deletes the temporary PDF copy, ignoring every failure.
void deleteTempPdf(const OpenedDocument& doc) noexcept;

// Takes the PDF attachment from doc.tree (see findEmbeddedPdf) into
// doc.pdfBytes, in place of the previous one, whose temporary copy is deleted.
// The temporary copy becomes a fresh name "<number>Temp.PDF" in tempFolder (a
// null folder: none); no file is written.
EmbeddedPdf takeEmbeddedPdf(OpenedDocument& doc, std::shared_ptr<const PrivateFolder> tempFolder);

// The temporary copy another program opens: writes doc.pdfBytes as the
// temporary copy (as a whole, or not at all; mode 0600, never through a link)
// when there are bytes. True when the file exists afterwards. Throws
// std::runtime_error when it cannot be written.
bool writePdfCopy(const OpenedDocument& doc);

// The PDF fallback for a file that is a PDF itself: a copy of it under a fresh
// temporary name in tempFolder, which becomes the temporary copy; doc.pdfBytes
// is forgotten. True when the copy exists.
bool copyPdfFile(OpenedDocument& doc, const std::string& pdfPath, std::shared_ptr<const PrivateFolder> tempFolder);

// Reads doc.tree with the UBL reader, and with the VAT declaration reader when
// its root is a VATConsignment; an empty or missing tree reads as nothing.
// translate may be empty (English texts).
void interpretDocument(OpenedDocument& doc, const Translate& translate = {});

// What an open without a window needs to be told.
struct OpenInputs {
    std::shared_ptr<const PrivateFolder> tempFolder;  // where a PDF copy would go; null: the PDF is not taken
    Translate translate;            // the interface language of the reader's texts
    bool openUnrecognised = false;  // the answer to "open it anyway?" for a file neither XML nor PDF
};

// Every step of an open that a window would take with Yes to its questions,
// except showing a PDF file itself: a file recognised as a PDF, or an
// unrecognised one not to be opened, comes back read but not parsed. Throws
// as the steps do.
OpenedDocument openDocument(const std::string& path, const OpenInputs& inputs);

} // namespace kivora

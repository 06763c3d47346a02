// The tree view's model and the grids' models under Qt's model checker while
// the window opens corpus documents: every index, parent, row count and
// reset signal must be consistent.
#include "app/ui/Hoofd.h"
#include "../../WindowTest.h"
#include "base/ui/StringGrid.h"
#include "documents/ui/XmlTreeModel.h"

#include <QAbstractItemModelTester>
#include <QLoggingCategory>
#include <gtest/gtest.h>

#include <filesystem>

using namespace kivora;
namespace fs = std::filesystem;

namespace {

// The checker's complaints, gathered while a test runs.
QStringList complaints;

// Qt takes a plain function pointer as handler, so the list it fills sits at namespace scope and
// not in the fixture. A null category is ruled out before the comparison, and messages that do not
// match are dropped, not passed on to the previous handler.
void gatherComplaints(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type != QtDebugMsg && context.category && QByteArray(context.category) == "qt.modeltest") complaints << message;
}

class ItemModelsTest : public kivora::testing::WindowTest {
protected:
    ItemModelsTest() : WindowTest("models") {}
    void SetUp() override {
        WindowTest::SetUp();
        complaints.clear();
        previous_ = qInstallMessageHandler(gatherComplaints);
        makeForm();
        // Warning mode makes a tester log what it finds under qt.modeltest, where the handler
        // picks it up, instead of ending the run. The testers attach before the first open, so
        // they watch the models through all the resets that follow.
        for (QAbstractItemModel* model :
             {static_cast<QAbstractItemModel*>(form_->TreeView1->xmlModel()), form_->SG_InvoiceLines->model(),
              form_->StringGrid2()->model(), form_->StringGrid3()->model()})
            testers_.push_back(std::make_unique<QAbstractItemModelTester>(
                model, QAbstractItemModelTester::FailureReportingMode::Warning));
    }
    void TearDown() override {
        // Testers go while the gathering handler is still installed and before the base class
        // tears down.
        testers_.clear();
        qInstallMessageHandler(previous_);
        WindowTest::TearDown();
    }
    static std::string corpusFile(const char* relative) {
        const fs::path p = kivora::testing::corpusDir() / relative;
        EXPECT_TRUE(fs::is_regular_file(p)) << p << ": the corpus lies in ../shared/corpus beside the repository";
        return p.string();
    }

    std::vector<std::unique_ptr<QAbstractItemModelTester>> testers_;
    QtMessageHandler previous_ = nullptr;
};

} // namespace

TEST_F(ItemModelsTest, TreeAndGridModelsStayConsistentAcrossOpens) {
    open(corpusFile("ubl-invoice/en16931-guide-example1.xml"));
    // The title row counts too: 21 rows are 20 invoice lines.
    EXPECT_EQ(form_->SG_InvoiceLines->rowCount(), 21);
    ASSERT_NE(form_->TreeView1->xmlModel()->tree(), nullptr);
    EXPECT_GT(form_->TreeView1->xmlModel()->tree()->size(), 500u);

    open(corpusFile("vat-declaration/intervat-v9-example_XML-in TVA mand OK.xml"));
    EXPECT_GT(form_->StringGrid2()->rowCount(), 1);
    EXPECT_GT(form_->StringGrid3()->rowCount(), 1);

    open(corpusFile("ubl-creditnote/phubl-UBL-CreditNote-2.1-Example.xml"));
    form_->MI_CloseClick();
    // Only the title row is left.
    EXPECT_EQ(form_->SG_InvoiceLines->rowCount(), 1);
    // One check at the end covers the three opens and the close, since only SetUp clears the list.
    EXPECT_TRUE(complaints.isEmpty()) << complaints.join('\n').toStdString();
}

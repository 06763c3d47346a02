// Entry point: the viewer, or one of the headless commands built on the same window.

#include "app/ui/Hoofd.h"
#include "app/ui/Snapshot.h"
#include "base/Files.h"
#include "base/JsonStream.h"
#include "base/ui/AfterFirstPaint.h"
#include "base/ui/Prompts.h"
#include "checks/Validate.h"
#include "invoice/ModelJson.h"
#include "invoice/PdfCompareCommand.h"
#include "pdf/ui/PdfCommands.h"

#include <QApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>
#include <QScreen>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

using namespace kivora;

namespace {

const char* const kUsage =
    "Usage: kivora [FILE]\n"
    "       kivora --dump FILE [--lang XX] [--pretty]\n"
    "                                          print the window's contents after opening FILE as JSON\n"
    "                                          (compact; --pretty: indented)\n"
    "       kivora --screenshot OUT.png FILE [--first-paint] [--lang XX]\n"
    "                                          open FILE, render the window, save it as a PNG; with\n"
    "                                          --first-paint as first painted, before the work that\n"
    "                                          follows the first paint has started\n"
    "       kivora --dump-model FILE           print FILE's invoice as its EN 16931 business terms in JSON\n"
    "       kivora --extract-pdf FILE OUT.pdf  save the PDF embedded in FILE as OUT.pdf\n"
    "       kivora --export-pdf FILE OUT.pdf [--lang XX]\n"
    "                                          save FILE as read from its data (the readable invoice\n"
    "                                          or declaration) as OUT.pdf, in language XX\n"
    "       kivora --render FILE OUT.png [--page N] [--zoom Z]\n"
    "                                          draw page N (from 1) of FILE's PDF at zoom Z (55) as a PNG\n"
    "       kivora --validate FILE... [--format text|json] [--rules en16931]\n"
    "                                          check each FILE against the rule sets (default: all)\n"
    "       kivora --compare-pdf FILE [--format text|json]\n"
    "                                          look for FILE's key values in the text of its PDF copy\n"
    "       kivora --version                   print the version\n"
    "       kivora --help                      print this help\n";

int usageError(const std::string& message) {
    std::cerr << "kivora: " << message << "\n" << kUsage;
    return 2;
}

// Builds the window offscreen, opens the file through the start-up path, lets it paint.
std::unique_ptr<TForm1> openOffscreen(const std::string& file, const std::string& language, ScriptedPrompts*& prompts,
                                      bool firstPaintOnly = false) {
    auto scripted = std::make_unique<ScriptedPrompts>();
    prompts = scripted.get();
    TForm1Options options;
    options.persistSettings = false;
    options.startupArgument = file;
    options.language = language;
    options.holdWorkAfterPaint = firstPaintOnly;
    auto form = std::make_unique<TForm1>(std::move(scripted), options);
    form->show();
    QApplication::processEvents();
    QApplication::processEvents();
    return form;
}

// Screenshots are saved with zlib's fastest level (Qt maps a PNG quality of
// 80 to compression level 1): Qt's default took about as long as painting the
// window, and its files of this window came out larger, not smaller.
constexpr int kScreenshotQuality = 80;

// The arguments of --dump and --screenshot: options anywhere after the command.
struct HeadlessArguments {
    std::vector<std::string> positional;  // FILE, or OUT.png and FILE
    std::string language;                 // --lang XX
    bool pretty = false;                  // --pretty (--dump)
    bool firstPaint = false;              // --first-paint (--screenshot)
};

// Empty message: understood.
std::string parseHeadless(const std::vector<std::string>& args, HeadlessArguments& parsed) {
    const bool dump = args[0] == "--dump";
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (dump && a == "--pretty") parsed.pretty = true;
        else if (a == "--lang" && i + 1 < args.size() && args[i + 1].size() == 2) parsed.language = args[++i];
        else if (!dump && a == "--first-paint") parsed.firstPaint = true;
        else parsed.positional.push_back(a);
    }
    if (dump && parsed.positional.size() != 1) return "--dump needs FILE and optionally --lang XX and --pretty";
    if (!dump && parsed.positional.size() != 2)
        return "--screenshot needs OUT.png and FILE, and optionally --first-paint and --lang XX";
    return {};
}

int runHeadless(int argc, char** argv, const std::vector<std::string>& args) {
    const bool dump = args[0] == "--dump";
    HeadlessArguments parsed;
    if (const std::string problem = parseHeadless(args, parsed); !problem.empty()) return usageError(problem);
    const std::string& file = parsed.positional.back();
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return usageError("no such file: " + file);
    // Checked as the window will read it, so that a pipe, a device or a file
    // too large ends here with the reason rather than as an error box in the dump.
    try {
        openFileForReading(file);
    } catch (const std::exception& e) {
        std::cerr << "kivora: " << e.what() << "\n";
        return 1;
    }

    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ScriptedPrompts* prompts = nullptr;
    auto form = openOffscreen(file, parsed.language, prompts, parsed.firstPaint);
    // Every headless command looks at the finished window, except a screenshot
    // of the first paint.
    if (!parsed.firstPaint) form->backgroundWork().waitUntilIdle();
    int status = 0;
    if (dump) {
        bool failed = false;
        JsonStream out(parsed.pretty ? JsonStream::Layout::Indented : JsonStream::Layout::Compact,
                       JsonStream::toFile(stdout, &failed));
        writeWindowSnapshot(*form, *prompts, out);
        out.finish();
        if (std::fflush(stdout) != 0 || failed) {
            std::cerr << "kivora: cannot write the dump to standard output\n";
            status = 1;
        }
    } else {
        const std::string& png = parsed.positional[0];
        // What the window painted, from its backing store: what a screen would
        // show, without painting every widget again as grab() does. Parts
        // still waiting to be painted are painted first.
        QApplication::processEvents();
        QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(form->winId());
        if (shot.isNull()) shot = form->grab();
        if (!shot.save(QString::fromStdString(png), "PNG", kScreenshotQuality)) {
            std::cerr << "kivora: cannot write " << png << "\n";
            status = 1;
        }
    }
    form->close();
    // Done. The process ends here rather than taking the window apart object by
    // object, which cost a large document about a sixth of its whole run; what
    // the window's end would have left tidy is the temporary folder.
    if (const auto& folder = form->tempFolder()) folder->removeNow();
    std::fflush(nullptr);
    std::_Exit(status);
}

// --export-pdf FILE OUT.pdf [--lang XX]: the readable document as the window
// lays it out. 0 written; 1 not written; 2 wrong arguments, or a file that
// cannot be read or has no readable form.
int runExportPdf(int argc, char** argv, const std::vector<std::string>& args) {
    std::vector<std::string> positional;
    std::string language;
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--lang" && i + 1 < args.size() && args[i + 1].size() == 2) language = args[++i];
        else positional.push_back(args[i]);
    }
    if (positional.size() != 2) return usageError("--export-pdf needs FILE and OUT.pdf, and optionally --lang XX");
    const std::string& file = positional[0];
    const std::string& out = positional[1];
    try {
        openFileForReading(file);
    } catch (const std::exception& e) {
        std::cerr << "kivora: " << e.what() << "\n";
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ScriptedPrompts* prompts = nullptr;
    auto form = openOffscreen(file, language, prompts);
    form->backgroundWork().waitUntilIdle();
    int status = 0;
    std::shared_ptr<const std::string> pdf;
    try {
        if (form->document().tree) pdf = form->wholeReadablePdf();
    } catch (const std::exception& e) {
        std::cerr << "kivora: " << e.what() << "\n";
    }
    if (!pdf) {
        for (const std::string& e : prompts->errors) std::cerr << "kivora: " << e << "\n";
        std::cerr << "kivora: " << file << " is not an invoice, a credit note or a VAT declaration that can be shown\n";
        status = 2;
    } else {
        try {
            saveUserFile(out, *pdf);
        } catch (const std::exception& e) {
            std::cerr << "kivora: cannot write " << out << ": " << e.what() << "\n";
            status = 1;
        }
    }
    form->close();
    if (const auto& folder = form->tempFolder()) folder->removeNow();
    std::fflush(nullptr);
    std::_Exit(status);
}

} // namespace

int main(int argc, char** argv) {
    // A write past the file-size limit (ulimit -f) then fails with EFBIG, which
    // the save reports, in place of the signal that would end the program and
    // leave its temporary file behind.
    std::signal(SIGXFSZ, SIG_IGN);
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty()) {
        const std::string& a = args[0];
        if (a == "--version") {
            if (args.size() != 1) return usageError("--version takes no arguments");
            std::cout << KIVORA_VERSION_TEXT << "\n";
            return 0;
        }
        if (a == "--help" || a == "-h") {
            std::cout << kUsage;
            return 0;
        }
        if (a == "--dump" || a == "--screenshot") return runHeadless(argc, argv, args);
        if (a == "--dump-model") {
            if (args.size() != 2) return usageError("--dump-model needs FILE");
            try {
                std::cout << dumpModelFile(args[1]);
                return 0;
            } catch (const std::exception& e) {
                std::cerr << "kivora: " << e.what() << "\n";
                return 2;
            }
        }
        if (a == "--extract-pdf") return runExtractPdfCommand(args);
        if (a == "--export-pdf") return runExportPdf(argc, argv, args);
        if (a == "--render") return runRenderCommand(args);
        if (a == "--validate") return runValidateCommand({args.begin() + 1, args.end()}, std::cout, std::cerr);
        if (a == "--compare-pdf") return runComparePdfCommand({args.begin() + 1, args.end()}, std::cout, std::cerr);
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Veltra Kivora"));
    // Ties the window to its desktop entry and the installed icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.example.kivora"));
    auto prompts = std::make_unique<QtPrompts>();
    QtPrompts* qtPrompts = prompts.get();
    TForm1Options options;
    // A first argument that names nothing, and any further ones, are ignored.
    if (!args.empty()) options.startupArgument = args[0];
    TForm1 form(std::move(prompts), options);
    qtPrompts->setParentWidget(&form);
    // Finding the icon in the desktop's icon theme cost an X11 start some 6 ms
    // of processor time before anything was on the screen; the window gets it
    // once it has been painted.
    runAfterFirstPaint(form, [] { QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("org.example.kivora"))); });
    form.show();
    return app.exec();
}

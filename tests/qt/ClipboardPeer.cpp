// A grid block through the real X clipboard between two processes.
//
//   tavogrid-clipboard-peer copy    fills cells of a grid, copies them with CopyCells, prints
//                                   their snapshot and "ready", then serves the clipboard
//                                   until its standard input closes (at most 60 s)
//   tavogrid-clipboard-peer paste   pastes the clipboard's block with PasteCells into another
//                                   grid and prints the snapshot of the pasted cells
//   tavogrid-clipboard-peer drive   runs one copy and one paste process against the X server
//                                   of DISPLAY (the xcb platform) and compares the snapshots;
//                                   exit 0 when they agree
//   copy-external / paste-external / drive-external
//                                   the same with ExternalClipboard: the copying grid offers
//                                   text/plain and text/html too, and the pasting process reads
//                                   the HTML table the other process offers (as another program
//                                   would) and pastes it into a grid; the texts and the merged
//                                   area must arrive
//
// The test ClipboardAcrossProcesses runs "drive" under xvfb-run.
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>

#include <vector>

#include "grid/TavoGrid.h"
#include "grid/structure/ClipboardExchange.h"
#include "grid/structure/TextExchange.h"
#include "platform/Application.h"
#include "platform/qt/QtPlatform.h"

namespace {

using namespace tavo;

constexpr TCellRange Source{2, 2, 4, 5};
constexpr TCellCoord PasteAt{6, 7};

// The cells of R with every field that travels, merged areas relative to R's top-left.
std::string Snapshot(const TCustomTavoGrid& Grid, TCellRange R) {
    std::ostringstream out;
    for (int32_t c = R.Left; c <= R.Right; ++c)
        for (int32_t r = R.Top; r <= R.Bottom; ++r) {
            const TCellInfo& i = Grid.GetCellInfo(c, r);
            const TCellRange& a = i.MergeArea;
            out << c - R.Left << ',' << r - R.Top << ": ds" << int(i.DataStyle) << " al" << int(i.AlignMode) << " area("
                << a.Left - R.Left << ',' << a.Top - R.Top << ',' << a.Right - R.Left << ',' << a.Bottom - R.Top
                << ") ro" << i.ReadOnly << " wb" << i.AutoWordBreak << " sf" << i.ShowForeText << " b" << i.DrawTop
                << i.DrawLeft << i.DrawBottom << i.DrawRight << " n" << i.AllowNegative << i.TrailingZero << i.ZeroNull
                << i.ThousandSep << " len" << i.MaxLength << '/' << i.IntLength << '/' << i.DecLength << " pen"
                << i.LineWidth << '/' << int(i.PenStyle) << " res" << i.Reserved << " col" << i.Color << " font"
                << i.FontSize << '/' << i.FontColor << '/' << int(i.FontStyle) << '/' << i.FontName.view() << " ["
                << i.ForeText.view() << "] [" << i.BackText.view() << "]\n";
        }
    return out.str();
}

void FillSource(TTavoGrid& Grid) {
    for (int32_t c = Source.Left; c <= Source.Right; ++c)
        for (int32_t r = Source.Top; r <= Source.Bottom; ++r) {
            TCellInfo& i = Grid.GetCellInfo(c, r);
            i.ForeText = "格" + std::to_string(c) + "," + std::to_string(r);
            i.BackText = "=A" + std::to_string(r);
        }
    for (int32_t c = 2; c <= 3; ++c)
        for (int32_t r = 2; r <= 3; ++r) Grid.GetCellInfo(c, r).MergeArea = {2, 2, 3, 3};
    TCellInfo& odd = Grid.GetCellInfo(4, 5);
    odd.DataStyle = dsNumber;
    odd.AlignMode = taRight;
    odd.ReadOnly = true;
    odd.DrawBottom = odd.ThousandSep = true;
    odd.DecLength = 4;
    odd.PenStyle = psDot;
    odd.Reserved = -7;
    odd.Color = clYellow;
    odd.FontStyle = 0x03;
    odd.FontName = "楷体_GB2312";
    odd.ForeText = "1,234.5000 😀";
}

// Texts of R by rows, and the merged areas of its masters relative to R.
std::string TextSnapshot(const TCustomTavoGrid& Grid, TCellRange R) {
    std::ostringstream out;
    for (int32_t r = R.Top; r <= R.Bottom; ++r)
        for (int32_t c = R.Left; c <= R.Right; ++c) {
            const TCellInfo& i = Grid.GetCellInfo(c, r);
            const TCellRange& a = i.MergeArea;
            if (a.Left != c || a.Top != r) continue;  // covered
            out << c - R.Left << ',' << r - R.Top << " [" << (i.ShowForeText ? i.ForeText.view() : i.BackText.view())
                << "] " << a.Right - a.Left + 1 << 'x' << a.Bottom - a.Top + 1 << '\n';
        }
    return out.str();
}

int Copy(bool External) {
    TTavoGrid grid(nullptr);
    grid.SetColCount(12);
    grid.SetRowCount(12);
    grid.SetExternalClipboard(External);
    FillSource(grid);
    if (External) {
        grid.GetCellInfo(4, 5).ForeText = "1234.5";  // a number the pasting cell takes as it stands
        grid.CopyCells(Source);
        std::cout << TextSnapshot(grid, Source) << "ready" << std::endl;
    } else {
        grid.CopyCells(Source);
        std::cout << Snapshot(grid, Source) << "ready" << std::endl;
    }
    // Serve the selection until the driver closes our input.
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[64];
        if (read(STDIN_FILENO, buffer, sizeof buffer) <= 0) QCoreApplication::quit();
    });
    QTimer::singleShot(60000, [] { QCoreApplication::exit(3); });
    return QCoreApplication::exec();
}

int Paste() {
    TTavoGrid grid(nullptr);
    grid.SetColCount(12);
    grid.SetRowCount(12);
    if (!grid.CanPasteCells()) {
        std::cout << "no grid block on the clipboard" << std::endl;
        return 2;
    }
    TCellRange pasted{};
    grid.OnPasteCells = [&](TObject*, TPoint, TPoint, TCellRange Dest) { pasted = Dest; };
    grid.PasteCells(PasteAt);
    std::cout << Snapshot(grid, pasted) << "ready" << std::endl;
    return 0;
}

// Reads the HTML another process offers and pastes it as a program without the
// grid's block would: through the platform's text/html and the exchange reader.
int PasteExternal() {
    TTavoGrid grid(nullptr);
    grid.SetColCount(12);
    grid.SetRowCount(12);
    std::vector<char> html, text;
    if (!OpenClipboard()) return 2;
    const bool hasHtml = GetClipboardMime("text/html", html), hasText = GetClipboardMime("text/plain", text);
    CloseClipboard();
    if (!hasHtml || !hasText) {
        std::cout << "the other process offers no " << (hasHtml ? "text/plain" : "text/html") << std::endl;
        return 2;
    }
    const auto table = ReadHtml(std::string_view(html.data(), html.size()));
    if (!table) return std::cout << "no table in the HTML" << std::endl, 3;
    const TTablePasteResult r = PasteTable(grid, *table, PasteAt, true);
    if (!r.Pasted) return std::cout << "refused" << std::endl, 3;
    std::cout << TextSnapshot(grid, r.Dest) << "ready" << std::endl;
    return 0;
}

// Reads Fd until a line "ready" arrives; false on end of file or after Seconds.
bool ReadUntilReady(int Fd, std::string& Out, int Seconds) {
    char buffer[4096];
    for (;;) {
        if (Out.size() >= 6 && Out.compare(Out.size() - 6, 6, "ready\n") == 0) return true;
        pollfd p{Fd, POLLIN, 0};
        if (poll(&p, 1, Seconds * 1000) <= 0) return false;
        ssize_t n = read(Fd, buffer, sizeof buffer);
        if (n <= 0) return false;
        Out.append(buffer, static_cast<size_t>(n));
    }
}

int Drive(const char* Self, bool External) {
    const char* copyMode = External ? "copy-external" : "copy";
    const char* pasteMode = External ? "paste-external" : "paste";
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    int toCopy[2], fromCopy[2];
    if (pipe(toCopy) != 0 || pipe(fromCopy) != 0) return 10;
    pid_t copier = fork();
    if (copier == 0) {
        dup2(toCopy[0], STDIN_FILENO);
        dup2(fromCopy[1], STDOUT_FILENO);
        close(toCopy[0]), close(toCopy[1]), close(fromCopy[0]), close(fromCopy[1]);
        execl("/proc/self/exe", Self, copyMode, static_cast<char*>(nullptr));
        _exit(127);
    }
    close(toCopy[0]);
    close(fromCopy[1]);
    std::string copied;
    const bool ready = ReadUntilReady(fromCopy[0], copied, 30);

    std::string pasted;
    int pasteStatus = -1;
    if (ready) {
        int fromPaste[2];
        if (pipe(fromPaste) != 0) return 10;
        pid_t paster = fork();
        if (paster == 0) {
            dup2(fromPaste[1], STDOUT_FILENO);
            close(fromPaste[0]), close(fromPaste[1]);
            execl("/proc/self/exe", Self, pasteMode, static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fromPaste[1]);
        ReadUntilReady(fromPaste[0], pasted, 30);
        close(fromPaste[0]);
        waitpid(paster, &pasteStatus, 0);
    }
    close(toCopy[1]);  // the copying process ends when its input closes
    int copyStatus = 0;
    waitpid(copier, &copyStatus, 0);
    close(fromCopy[0]);

    std::cout << "copied:\n" << copied << "pasted:\n" << pasted;
    if (!ready) return std::cout << "the copying process did not get ready\n", 4;
    if (!WIFEXITED(pasteStatus) || WEXITSTATUS(pasteStatus) != 0) return std::cout << "paste failed\n", 5;
    if (!WIFEXITED(copyStatus) || WEXITSTATUS(copyStatus) != 0) return std::cout << "copy failed\n", 6;
    if (copied != pasted) return std::cout << "the pasted cells differ from the copied ones\n", 1;
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "drive" || mode == "drive-external") return Drive(argv[0], mode == "drive-external");
    if (mode != "copy" && mode != "paste" && mode != "copy-external" && mode != "paste-external") {
        std::cerr << "usage: " << argv[0] << " copy|paste|drive|copy-external|paste-external|drive-external\n";
        return 64;
    }
    QApplication app(argc, argv);
    tavo::qt::UseQtPlatform();
    if (mode == "copy" || mode == "copy-external") return Copy(mode == "copy-external");
    return mode == "paste" ? Paste() : PasteExternal();
}

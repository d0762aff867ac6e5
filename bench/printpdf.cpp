// A PDF of 10,000 rows x 10 text cells (about 200 pages), side by side with what a
// Qt developer would do instead: the same table as an HTML table in a QTextDocument
// printed to PDF by Qt (QTextDocument::print on a QPrinter). Each iteration writes
// one file; the grid's pages are drawn one at a time, so its memory stays flat.
// The process's peak resident size is reported after each side (MaxRSS_MB).
#include <QPrinter>
#include <QString>
#include <QTextDocument>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <filesystem>
#include <memory>
#include <string>

#include "BenchSupport.h"
#include "grid/TavoGrid.h"
#include "printsettings/PageInfo.h"

namespace {

using namespace tavo;
constexpr int32_t Rows = 10000, Cols = 10;

std::string CellText(int32_t C, int32_t R) { return (C % 2 ? "项目" : "x") + std::to_string(R * Cols + C); }

double MaxRssMB() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024.0;
}

const std::string PdfPath = (std::filesystem::temp_directory_path() / "tavogrid-bench.pdf").string();

void BM_GridToPdf(benchmark::State& State) {
    TTavoGrid grid(nullptr);
    grid.SetDefaultColWidth(60);   // ten columns across an A4 page
    grid.SetDefaultRowHeight(20);
    grid.SetColCount(Cols + 1);
    grid.SetRowCount(Rows + 1);
    for (int32_t r = 1; r <= Rows; ++r)
        for (int32_t c = 1; c <= Cols; ++c) grid.SetForeText(c, r, CellText(c, r));
    grid.PageInfo().CommonPageInfo->PaperSize = 1;  // A4
    for (auto _ : State) grid.PrintToPdf(PdfPath);
    State.counters["pages"] = static_cast<double>(grid.PageDrawInfos().size());
    State.counters["MaxRSS_MB"] = MaxRssMB();
}
BENCHMARK(BM_GridToPdf)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_QTextDocumentToPdf(benchmark::State& State) {
    QString html = "<table border=1 cellspacing=0>";
    for (int32_t r = 1; r <= Rows; ++r) {
        html += "<tr>";
        for (int32_t c = 1; c <= Cols; ++c) html += "<td>" + QString::fromStdString(CellText(c, r)) + "</td>";
        html += "</tr>";
    }
    html += "</table>";
    for (auto _ : State) {
        QTextDocument doc;
        doc.setHtml(html);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(PdfPath));
        printer.setPageSize(QPageSize(QPageSize::A4));
        doc.print(&printer);
    }
    State.counters["MaxRSS_MB"] = MaxRssMB();
}
BENCHMARK(BM_QTextDocumentToPdf)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

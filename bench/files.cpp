// Sheet files side by side with other programs, in one run:
//   XLSX open of 100,000 x 26 short texts and numbers: ours beside LibreOffice's
//     headless conversion of the same file to CSV (the whole process) and openpyxl's
//     read-only mode reading the values (inside Python, start-up left out);
//   XLSX save of that grid beside libxlsxwriter writing the same cells directly;
//   native save and load of 1,000,000 x 26 cells (bytes per second of the file) and
//     the size of a native file of default cells;
//   CSV read of about 100 MB (bytes per second; the peak resident size is reported).
// The peers are skipped with a message where they are not installed.
#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "BenchSupport.h"
#include "files/ReplaceFile.h"
#include "files/SheetFiles.h"
#include "grid/GridInternals_p.h"
#include "grid/model/CellModelWrites_p.h"

namespace {

namespace fs = std::filesystem;
using tavo::TCellInfo;
using tavo::TTavoGrid;

// The static makes the first call create the directory and every later call return the same path.
// The process id in the name keeps two runs at the same time out of each other's files, and main
// removes the whole directory at the end.
const fs::path& Dir() {
    static const fs::path dir = [] {
        fs::path d = fs::temp_directory_path() / ("tavo-bench-files-" + std::to_string(::getpid()));
        fs::create_directories(d);
        return d;
    }();
    return dir;
}

// Row r, column c of the sample sheet: odd columns short texts, even ones numbers.
std::string SampleText(int32_t c, int32_t r) {
    // SampleText(1, 2) gives "r2c1" and SampleText(2, 1) gives 1 * 26 + 2 = 28, so "28.5". The
    // largest row used, 1,000,000, gives at most 26,000,026, well inside int32_t.
    return c % 2 ? "r" + std::to_string(r) + "c" + std::to_string(c) : std::to_string(r * 26 + c) + ".5";
}

// The data fills columns 1 to 26 and rows 1 to Rows, so both counts are one higher: index 0 is
// left unwritten. The caller owns the grid.
std::unique_ptr<TTavoGrid> SampleGrid(int32_t Rows) {
    auto g = std::make_unique<TTavoGrid>(nullptr);
    g->SetColCount(27);
    g->SetRowCount(Rows + 1);
    tavo::TGridInternals::Model(*g).WriteCells({1, 1, 26, Rows}, [](TCellInfo& I, int32_t c, int32_t r) {
        // Even columns hold the numbers of SampleText, so they get the number style, with one
        // decimal for the ".5".
        if (c % 2 == 0) {
            I.DataStyle = tavo::dsNumber;
            I.DecLength = 1;
        }
        I.ForeText = SampleText(c, r);
    });
    return g;
}

// Built on the first call and kept until the process ends. The callers fetch it before their timed
// loops, so filling 2,600,000 cells is not measured.
TTavoGrid& XlsxGrid() {
    static std::unique_ptr<TTavoGrid> grid = SampleGrid(100000);
    return *grid;
}

// Saves the shared grid once, so the three open benchmarks read the very same file. It must be
// called ahead of a timed loop, or the first caller would also measure building and saving the
// sheet.
const std::string& XlsxPath() {
    static const std::string path = [] {
        const std::string p = (Dir() / "sample.xlsx").string();
        tavo::SaveSheetFile(XlsxGrid(), p);
        return p;
    }();
    return path;
}

// Relies on the exit status of the shell's command -v, which is zero only when the program is
// found. Program goes into the command line as it is, so pass a plain command name.
bool Have(const char* Program) { return std::system((std::string("command -v ") + Program + " >/dev/null 2>&1").c_str()) == 0; }

double Seconds(std::chrono::steady_clock::time_point Since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - Since).count();
}

void BM_XlsxOpen_Ours(benchmark::State& State) {
    const std::string path = XlsxPath();
    for (auto _ : State) {
        // A new grid for each pass means no load meets cells left by the one before; its
        // construction and destruction count in the time.
        TTavoGrid g(nullptr);
        tavo::LoadSheetFile(g, path);
        benchmark::DoNotOptimize(g.RowCount());
    }
    State.counters["cells"] = 100000.0 * 26;
}
// A fixed count stops the library from repeating a slow benchmark until it reaches its minimum
// time.
BENCHMARK(BM_XlsxOpen_Ours)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_XlsxOpen_LibreOfficeToCsv(benchmark::State& State) {
    if (!Have("soffice")) return State.SkipWithError("LibreOffice (soffice) is not installed: ./dev deps-peers");
    const std::string path = XlsxPath();
    // The profile and the CSV output both go below Dir(), so the user's own LibreOffice profile is
    // not used and main clears everything away.
    const std::string command = "soffice -env:UserInstallation=file://" + (Dir() / "profile").string() +
                                " --headless --convert-to csv --outdir " + (Dir() / "lo").string() + " " + path +
                                " >/dev/null 2>&1";
    std::system(command.c_str());  // the first start makes the profile
    for (auto _ : State)
        if (std::system(command.c_str()) != 0) State.SkipWithError("soffice failed");
}
BENCHMARK(BM_XlsxOpen_LibreOfficeToCsv)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_XlsxOpen_OpenpyxlReadOnly(benchmark::State& State) {
    // Tests the same interpreter, by absolute path, that runs the script below; another python3 on
    // the PATH could have different packages.
    if (std::system("/usr/bin/python3 -c 'import openpyxl' >/dev/null 2>&1") != 0)
        return State.SkipWithError("python3-openpyxl is not installed");
    const std::string script = (Dir() / "openpyxl_read.py").string();
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // script before Python opens it. The script starts its clock after the imports, walks every
    // row, and prints the elapsed seconds as its only output.
    std::ofstream(script) << "import sys, time, openpyxl\n"
                             "t = time.perf_counter()\n"
                             "book = openpyxl.load_workbook(sys.argv[1], read_only=True)\n"
                             "n = 0\n"
                             "for row in book.worksheets[0].iter_rows(values_only=True):\n"
                             "    n += len(row)\n"
                             "print(time.perf_counter() - t)\n";
    const std::string path = XlsxPath();
    for (auto _ : State) {
        FILE* p = ::popen(("/usr/bin/python3 " + script + " " + path).c_str(), "r");
        double secs = 0;
        // A failed popen gives null, and the test stops there before fscanf could use it.
        if (!p || std::fscanf(p, "%lf", &secs) != 1) State.SkipWithError("openpyxl failed");
        if (p) ::pclose(p);
        // With UseManualTime this value is what gets reported, so the interpreter's start-up and
        // the pipe stay out of the result.
        State.SetIterationTime(secs);
    }
}
BENCHMARK(BM_XlsxOpen_OpenpyxlReadOnly)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

void BM_XlsxSave_Ours(benchmark::State& State) {
    TTavoGrid& g = XlsxGrid();
    for (auto _ : State) benchmark::DoNotOptimize(tavo::WriteXlsx(g).size());
}
BENCHMARK(BM_XlsxSave_Ours)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same cells and the same number format written by libxlsxwriter itself
// (temporary file written and read back, as WriteXlsx does).
void BM_XlsxSave_LibxlsxwriterDirect(benchmark::State& State) {
    TTavoGrid& g = XlsxGrid();
    const std::string path = (Dir() / "direct.xlsx").string();
    for (auto _ : State) {
        lxw_workbook* book = workbook_new(path.c_str());
        lxw_worksheet* sheet = workbook_add_worksheet(book, "Sheet1");
        lxw_format* text = workbook_add_format(book);
        format_set_font_name(text, "宋体");
        format_set_font_size(text, 9);
        lxw_format* number = workbook_add_format(book);
        format_set_font_name(number, "宋体");
        format_set_font_size(number, 9);
        format_set_num_format(number, "0.#");
        for (int32_t r = 1; r < g.RowCount(); ++r)
            for (int32_t c = 1; c < g.ColCount(); ++c) {
                // Grid indexes start at 1 here and libxlsxwriter's at 0, so grid cell (1, 1) lands
                // in A1. The text of an even column, such as "28.5", is parsed to a double first,
                // and that parsing is part of the measured time.
                const TCellInfo& i = g.CellAt(c, r);
                if (c % 2 == 0) worksheet_write_number(sheet, r - 1, c - 1, std::strtod(i.ForeText.c_str(), nullptr), number);
                else worksheet_write_string(sheet, r - 1, c - 1, i.ForeText.c_str(), text);
            }
        // Closing writes the file and frees the workbook with its sheet and formats, so the
        // read-back has to follow it and none of those pointers may be used afterwards.
        workbook_close(book);
        benchmark::DoNotOptimize(tavo::ReadFileContents(path).size());
    }
}
BENCHMARK(BM_XlsxSave_LibxlsxwriterDirect)->Unit(benchmark::kMillisecond)->Iterations(3);

TTavoGrid& MillionGrid() {
    static std::unique_ptr<TTavoGrid> grid = SampleGrid(1000000);
    return *grid;
}

void BM_NativeSave_Million(benchmark::State& State) {
    TTavoGrid& g = MillionGrid();
    size_t bytes = 0;
    for (auto _ : State) {
        std::ostringstream out;
        g.SaveToStream(out);
        bytes = out.str().size();
    }
    State.SetBytesProcessed(static_cast<int64_t>(bytes) * State.iterations());
    State.counters["file_MB"] = bytes / 1e6;
}
BENCHMARK(BM_NativeSave_Million)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_NativeLoad_Million(benchmark::State& State) {
    std::ostringstream out;
    MillionGrid().SaveToStream(out);
    const std::string bytes = out.str();
    for (auto _ : State) {
        // Building the empty grid and copying the bytes into the stream are kept out of the load
        // time.
        State.PauseTiming();
        auto g = std::make_unique<TTavoGrid>(nullptr);
        std::istringstream in(bytes);
        State.ResumeTiming();
        g->LoadFromStream(in);
        // Freeing 26 million cells is not part of loading. The timer must run again before the
        // pass ends.
        State.PauseTiming();
        g.reset();
        State.ResumeTiming();
    }
    State.SetBytesProcessed(static_cast<int64_t>(bytes.size()) * State.iterations());
}
BENCHMARK(BM_NativeLoad_Million)->Unit(benchmark::kMillisecond)->Iterations(3);

// Only the counts are set and no cell is written, so the size shows what untouched cells cost in
// the file.
void BM_NativeDefaultCells_FileSize(benchmark::State& State) {
    TTavoGrid g(nullptr);
    g.SetColCount(27);
    g.SetRowCount(1000001);
    size_t bytes = 0;
    for (auto _ : State) {
        std::ostringstream out;
        g.SaveToStream(out);
        bytes = out.str().size();
    }
    State.counters["file_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_NativeDefaultCells_FileSize)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CsvRead_100MB(benchmark::State& State) {
    std::string csv;
    // The loop tests the size only between rows and so passes 100 MiB by less than one row; 105
    // MiB spares any reallocation.
    csv.reserve(105u << 20);
    for (int32_t r = 1; csv.size() < (100u << 20); ++r) {
        for (int32_t c = 1; c <= 26; ++c) {
            if (c > 1) csv += ',';
            // Column 3 is a quoted field with a comma and a doubled quote inside, which reads back
            // as a, quoted"field, so the reader's quoting path runs on every row.
            csv += c == 3 ? "\"a, quoted\"\"field\"" : SampleText(c, r);
        }
        csv += "\r\n";
    }
    rusage before{};
    ::getrusage(RUSAGE_SELF, &before);
    for (auto _ : State) {
        TTavoGrid g(nullptr);
        tavo::ReadCsv(g, csv);
        benchmark::DoNotOptimize(g.RowCount());
    }
    rusage after{};
    ::getrusage(RUSAGE_SELF, &after);
    State.SetBytesProcessed(static_cast<int64_t>(csv.size()) * State.iterations());
    // On Linux ru_maxrss is in kilobytes and is the peak of the whole process.
    State.counters["peak_RSS_MB"] = after.ru_maxrss / 1024.0;
}
BENCHMARK(BM_CsvRead_100MB)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    tavo::headless::Instance();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Comes after all benchmarks because they share the files in it.
    fs::remove_all(Dir());
    return 0;
}

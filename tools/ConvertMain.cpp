// tavogrid-convert IN OUT: converts a sheet file between the kinds the grid reads
// and writes, chosen by extension (.tavogrid, .xlsx, .csv, .tsv).
//
//   tavogrid-convert [--sheet NAME] IN OUT
//
// Exit status: 0 done (what OUT's kind cannot hold is listed on standard error),
// 1 wrong arguments, 2 IN could not be read, 3 OUT could not be written. A
// conversion that takes more than a second shows a progress line on standard
// error while it runs.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "files/ReplaceFile.h"
#include "files/SheetFiles.h"
#include "grid/TavoGrid.h"

namespace {

// Prints "tavogrid-convert: <stage> ... N s" once a second, from the first second on.
class TProgress {
public:
    TProgress() : thread_([this] { Run(); }) {}
    ~TProgress() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        wake_.notify_one();
        thread_.join();
        if (shown_) std::fputc('\n', stderr);
    }
    void Stage(const char* What, const std::string& Path) {
        std::lock_guard<std::mutex> lock(mutex_);
        stage_ = std::string(What) + " " + Path;
    }

private:
    void Run() {
        const auto start = std::chrono::steady_clock::now();
        std::unique_lock<std::mutex> lock(mutex_);
        while (!wake_.wait_for(lock, std::chrono::seconds(1), [this] { return done_; })) {
            const auto secs = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start);
            std::fprintf(stderr, "\rtavogrid-convert: %s ... %lld s   ", stage_.c_str(), static_cast<long long>(secs.count()));
            std::fflush(stderr);
            shown_ = true;
        }
    }
    std::mutex mutex_;
    std::condition_variable wake_;
    std::string stage_;
    bool done_ = false;
    bool shown_ = false;
    std::thread thread_;
};

int Usage() {
    std::fputs("usage: tavogrid-convert [--sheet NAME] IN OUT\n"
               "  kinds by extension: .tavogrid (native, lossless), .xlsx, .csv, .tsv\n"
               "  --sheet NAME  the sheet of an XLSX file to read (default: the first)\n",
               stderr);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::string sheet, in, out;
    for (int k = 1; k < argc; ++k) {
        if (std::strcmp(argv[k], "--sheet") == 0 && k + 1 < argc) sheet = argv[++k];
        else if (std::strcmp(argv[k], "--help") == 0 || std::strcmp(argv[k], "-h") == 0) return Usage(), 0;
        else if (in.empty()) in = argv[k];
        else if (out.empty()) out = argv[k];
        else return Usage();
    }
    if (in.empty() || out.empty()) return Usage();
    try {
        tavo::SheetFormatOf(in);
        tavo::SheetFormatOf(out);
    } catch (const tavo::Exception& e) {
        std::fprintf(stderr, "tavogrid-convert: %s\n", e.what());
        return 1;
    }
    tavo::TTavoGrid grid(nullptr);
    tavo::TSheetLoadReport report;
    int status = 0;
    std::string error;
    {
        TProgress progress;
        try {
            progress.Stage("reading", in);
            if (!sheet.empty() && tavo::SheetFormatOf(in) == tavo::TSheetFormat::Xlsx) {
                tavo::TXlsxReadOptions options;
                options.SheetName = sheet;
                try {
                    report = tavo::ReadXlsx(grid, tavo::ReadFileContents(in), options);
                } catch (const tavo::ESheetFileError& e) {
                    throw tavo::ESheetFileError(in + ": " + e.Message());
                }
            } else {
                report = tavo::LoadSheetFile(grid, in);
            }
            status = 3;
            progress.Stage("writing", out);
            tavo::SaveSheetFile(grid, out);
            status = 0;
        } catch (const std::exception& e) {
            if (status == 0) status = 2;
            error = e.what();
        }
    }
    if (status != 0) {
        std::fprintf(stderr, "tavogrid-convert: %s\n", error.c_str());
        return status;
    }
    if (!report.Message().empty()) std::fprintf(stderr, "tavogrid-convert: %s: %s\n", in.c_str(), report.Message().c_str());
    return 0;
}

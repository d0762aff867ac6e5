// The headless printer: records every page of a document on a RecordingCanvas,
// with the transform it was drawn under, and hands the finished document to the
// headless platform (HeadlessPlatform::PrintedDocuments), where tests read it.
// A test can make it fail (FailAtPage) to see how a job half way through ends.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/Printer.h"
#include "platform/headless/RecordingCanvas.h"

namespace tavo::headless {

struct TRecordedPage {
    double Scale = 1, OffsetX = 0, OffsetY = 0;
    RecordingCanvas Canvas;
    // The texts drawn on the page, in order.
    std::vector<std::string> Texts() const;
};

struct TRecordedDocument {
    TPrintJob Job;
    std::vector<TRecordedPage> Pages;
    bool Aborted = false;
};

class RecordingPrinter : public TPrinter {
public:
    // Finished (or aborted) documents go to Done.
    explicit RecordingPrinter(std::function<void(TRecordedDocument)> Done) : done_(std::move(Done)) {}
    bool BeginDoc(const TPrintJob& Job) override;
    TCanvas& Canvas() override;
    void SetPageTransform(double Scale, double OffsetX, double OffsetY) override;
    void NewPage() override;
    void EndDoc() override;
    void Abort() override;

    // NewPage raises Exception("printer gone") when the page it would start has
    // this number (1-based); 0: never.
    int FailAtPage = 0;

private:
    std::function<void(TRecordedDocument)> done_;
    TRecordedDocument doc_;
    bool open_ = false;
};

}  // namespace tavo::headless

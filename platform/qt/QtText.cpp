// Text layout for DrawText: prefix marks, paragraphs and word breaks. Measuring
// (DT_CALCRECT) and drawing go through this one function, so a cell's text
// always fits the height it was measured at.
#include <QTextBoundaryFinder>
#include <algorithm>

#include "platform/qt/QtCanvas.h"

namespace tavo::qt {

namespace {

QString TrimTrailingSpaces(const QString& S) {
    qsizetype n = S.size();
    while (n > 0 && S.at(n - 1).isSpace()) --n;
    return S.left(n);
}

// The positions at which a line may end inside Paragraph, ascending, ending with its length.
std::vector<qsizetype> BreakPositions(const QString& Paragraph) {
    std::vector<qsizetype> out;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, Paragraph);
    for (qsizetype p = finder.toNextBoundary(); p > 0; p = finder.toNextBoundary()) out.push_back(p);
    if (out.empty() || out.back() != Paragraph.size()) out.push_back(Paragraph.size());
    return out;
}

}  // namespace

int32_t SetRectToTextExtent(const std::vector<TTextLine>& Lines, int LineHeight, TRect& R) {
    int widest = 0;
    for (const auto& line : Lines) widest = std::max(widest, line.Width);
    // In 64 bits, saturating: the rectangle may stand anywhere in int32_t.
    auto saturated = [](int64_t V) { return static_cast<int32_t>(std::clamp<int64_t>(V, INT32_MIN, INT32_MAX)); };
    const int32_t height = saturated(static_cast<int64_t>(Lines.size()) * LineHeight);
    R.Right = saturated(int64_t{R.Left} + widest);
    R.Bottom = saturated(int64_t{R.Top} + height);
    return height;
}

std::vector<TTextLine> LayoutText(std::string_view Text, int Width, uint32_t Flags, const QFontMetrics& Metrics) {
    // Prefix marks: "&x" underlines x, "&&" shows one "&", a final "&" shows nothing.
    const QString source = ToQString(Text);
    QString plain;
    std::vector<qsizetype> marks;
    if (Flags & DT_NOPREFIX) {
        plain = source;
    } else {
        plain.reserve(source.size());
        for (qsizetype i = 0; i < source.size(); ++i) {
            if (source.at(i) != u'&') {
                plain += source.at(i);
            } else if (i + 1 < source.size() && source.at(i + 1) == u'&') {
                plain += u'&';
                ++i;
            } else if (i + 1 < source.size()) {
                marks.push_back(plain.size());
            }
        }
    }

    // Paragraphs: every CR, LF or CR LF starts a new line unless the text is one line.
    struct TSpan {
        qsizetype Start, Length;
    };
    std::vector<TSpan> paragraphs;
    if (Flags & DT_SINGLELINE) {
        paragraphs.push_back({0, plain.size()});
    } else {
        qsizetype start = 0;
        for (qsizetype i = 0; i < plain.size(); ++i) {
            if (plain.at(i) == u'\r' || plain.at(i) == u'\n') {
                paragraphs.push_back({start, i - start});
                if (plain.at(i) == u'\r' && i + 1 < plain.size() && plain.at(i + 1) == u'\n') ++i;
                start = i + 1;
            }
        }
        paragraphs.push_back({start, plain.size() - start});
    }

    std::vector<TTextLine> lines;
    auto addLine = [&](qsizetype Start, qsizetype Length) {
        TTextLine line;
        line.Text = TrimTrailingSpaces(plain.mid(Start, Length));
        line.Width = Metrics.horizontalAdvance(line.Text);
        for (qsizetype m : marks)
            if (m >= Start && m < Start + line.Text.size()) line.Underlined.push_back(m - Start);
        lines.push_back(std::move(line));
    };
    const bool wrap = (Flags & DT_WORDBREAK) && !(Flags & DT_SINGLELINE);
    for (const TSpan& para : paragraphs) {
        if (!wrap || para.Length == 0) {
            addLine(para.Start, para.Length);
            continue;
        }
        const QString text = plain.mid(para.Start, para.Length);
        // Most cell texts fit their cell: one measurement instead of one per word.
        if (Metrics.horizontalAdvance(TrimTrailingSpaces(text)) <= Width) {
            addLine(para.Start, para.Length);
            continue;
        }
        const std::vector<qsizetype> breaks = BreakPositions(text);
        qsizetype start = 0;
        size_t next = 0;
        while (start < text.size()) {
            // The longest run of whole words from start that fits; the first word
            // goes on the line even when it alone is too wide.
            qsizetype end = -1;
            for (; next < breaks.size(); ++next) {
                const qsizetype b = breaks[next];
                if (b <= start) continue;
                const int w = Metrics.horizontalAdvance(TrimTrailingSpaces(text.mid(start, b - start)));
                if (w <= Width) {
                    end = b;
                } else {
                    if (end < 0) {
                        end = b;
                        ++next;
                    }
                    break;
                }
            }
            if (end < 0) end = text.size();
            addLine(para.Start + start, end - start);
            start = end;
        }
    }
    return lines;
}

}  // namespace tavo::qt

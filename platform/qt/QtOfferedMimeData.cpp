/*
 * Keeps a producer function for each offered format and runs it on the first read, after which the
 * stored bytes answer. Listing or testing formats runs no producer, and formats that were not
 * offered are left to QMimeData.
 */
#include "platform/qt/QtOfferedMimeData.h"

namespace tavo::qt {

void OfferedMimeData::Offer(const QString& MimeType, std::function<std::string()> Produce) {
    offers_[MimeType] = TOffer{std::move(Produce), std::nullopt};
}

bool OfferedMimeData::Made(const QString& MimeType) const {
    auto it = offers_.find(MimeType);
    return it == offers_.end() ? QMimeData::hasFormat(MimeType) : it->second.Data.has_value();
}

QStringList OfferedMimeData::formats() const {
    QStringList list = QMimeData::formats();
    for (const auto& [mime, offer] : offers_)
        if (!list.contains(mime)) list << mime;
    return list;
}

bool OfferedMimeData::hasFormat(const QString& MimeType) const {
    return offers_.count(MimeType) != 0 || QMimeData::hasFormat(MimeType);
}

QVariant OfferedMimeData::retrieveData(const QString& MimeType, QMetaType Type) const {
    auto it = offers_.find(MimeType);
    if (it == offers_.end()) return QMimeData::retrieveData(MimeType, Type);
    TOffer& offer = it->second;
    if (!offer.Data) {
        // Data is set only after Produce returns, so if it throws, the offer stays unmade and the
        // next read tries again.
        const std::string made = offer.Produce();
        offer.Data = QByteArray(made.data(), static_cast<qsizetype>(made.size()));
    }
    // Qt turns the bytes into the type asked for (UTF-8 text for text/plain).
    return *offer.Data;
}

}  // namespace tavo::qt

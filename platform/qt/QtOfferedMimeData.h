// Clipboard data whose formats are offered first and made when a program asks:
// a QMimeData that lists its offered formats with the ones it holds, and makes
// an offered one on its first read (another program's request through the window
// system, or this program's own paste) and keeps it.
#pragma once

#include <QByteArray>
#include <QMimeData>
#include <QString>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace tavo::qt {

class OfferedMimeData : public QMimeData {
public:
    // Offers MimeType; Produce makes its bytes when first asked for.
    void Offer(const QString& MimeType, std::function<std::string()> Produce);
    // Whether an offered format has been made (a format given at once: true).
    bool Made(const QString& MimeType) const;

    QStringList formats() const override;
    bool hasFormat(const QString& MimeType) const override;

protected:
    QVariant retrieveData(const QString& MimeType, QMetaType Type) const override;

private:
    struct TOffer {
        std::function<std::string()> Produce;
        std::optional<QByteArray> Data;
    };
    // Made on a read, which Qt calls on a const object.
    mutable std::map<QString, TOffer> offers_;
};

}  // namespace tavo::qt

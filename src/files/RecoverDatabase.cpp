// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/RecoverDatabase.h"

#include "format/PdbFormat.h"
#include "listfile/ListFile.h"
#include "platform/AnsiCodec.h"
#include "platform/FileCodePage.h"
#include "store/Document.h"

#include <QFile>

#include <cstring>
#include <optional>
#include <span>

namespace corvane {

namespace {

// The longest path the system takes; nothing longer was ever a file name.
constexpr std::size_t kMostFileNameBytes = 4095;

// The checks of the import: a header of another kind of file would be
// written back into the saved file.
bool ListHeader(const std::string &bytes, DbHeader *header)
{
    // DecodeHeader takes a span of exactly 78 bytes, so the size must be settled before the span
    // is made.
    if (bytes.size() != kHeaderSize)
        return false;
    const auto *data = reinterpret_cast<const std::uint8_t *>(bytes.data());
    const DbHeader decoded =
        DecodeHeader(std::span<const std::uint8_t, kHeaderSize>(data, kHeaderSize));
    if (std::memcmp(decoded.type.data(), "DATA", 4) != 0 ||
        std::memcmp(decoded.creator.data(), "LSdb", 4) != 0)
        return false;
    *header = decoded;
    return true;
}

} // namespace

bool KeepDocument(Document &doc)
{
    return doc.keepInStore();
}

bool RecoverDatabase(Document &doc)
{
    doc.forgetFile();
    FillNewDatabase(doc);

    KeptDocument kept;
    const bool read = doc.work().readDocument(&kept);
    if (read) {
        DbHeader header = doc.header();
        AppInfoBlock info = doc.appInfo();
        ListHeader(kept.header, &header);
        if (kept.appInfo.size() == kAppInfoSize)
            std::memcpy(info.bytes.data(), kept.appInfo.data(), kAppInfoSize);
        doc.setImages(header, info);
        if (kept.fileName.size() <= kMostFileNameBytes &&
            kept.fileName.find('\0') == std::string::npos)
            doc.setPdbFileName(kept.fileName);
    }
    // The texts' bytes mean nothing without their code page. A store that
    // kept none falls back on what a new open of the file would choose.
    std::optional<CodePage> page =
        read ? CodePageNamed(QString::fromStdString(kept.codePage)) : std::nullopt;
    if (!page && !doc.pdbFileName().empty())
        page = RememberedCodePage(QFile::decodeName(QByteArray::fromStdString(doc.pdbFileName())));
    doc.setCodePage(page.value_or(CodePage::Windows1252));
    doc.markChanged();

    std::int64_t records = 0;
    return doc.work().count(&records) && records > 0;
}

} // namespace corvane

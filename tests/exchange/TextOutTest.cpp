// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/TextOut.h"

#include "platform/AnsiCodec.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <string>

namespace corvane {
namespace {

std::string Out(void (*append)(TextBuffer &, std::string_view), const std::string &ansi)
{
    TextBuffer out;
    append(out, ansi);
    return std::string(out.data(), out.size());
}

// What the text becomes the slow way, through QString and Qt's own writers.
std::string Utf8(const std::string &ansi)
{
    return FromAnsi(ansi).toUtf8().toStdString();
}

std::string Csv(const std::string &ansi)
{
    if (ansi.find_first_of(",\"\r\n") == std::string::npos)
        return Utf8(ansi);
    QString text = FromAnsi(ansi);
    text.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return "\"" + text.toUtf8().toStdString() + "\"";
}

std::string Json(const std::string &ansi)
{
    const QByteArray array =
        QJsonDocument(QJsonArray{FromAnsi(ansi)}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2).toStdString(); // without [ ]
}

// Runs of plain letters are copied eight bytes at a time: every byte that
// needs a code of its own must be found in every place of such a word, and
// in the bytes left over after the last whole word.
TEST(TextOutTest, EveryByteInEveryPlaceIsWrittenAsQtWritesIt)
{
    const struct {
        const char *what;
        void (*append)(TextBuffer &, std::string_view);
        std::string (*expected)(const std::string &);
    } writers[] = {
        {"UTF-8", AppendUtf8, Utf8},
        {"CSV field", AppendCsvField, Csv},
        {"JSON string", AppendJsonString, Json},
    };
    for (const auto &writer : writers) {
        SCOPED_TRACE(writer.what);
        for (int byte = 1; byte < 256; ++byte) {
            for (const std::size_t length : {1u, 7u, 8u, 9u, 19u}) {
                for (std::size_t at = 0; at < length; ++at) {
                    std::string ansi(length, 'a');
                    ansi[at] = char(byte);
                    ASSERT_EQ(Out(writer.append, ansi), writer.expected(ansi))
                        << "byte " << byte << " at " << at << " of " << length;
                }
            }
        }
        EXPECT_EQ(Out(writer.append, ""), writer.expected(""));
    }
}

} // namespace
} // namespace corvane

// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as one record: decoding stays inside them and within the field
// capacities, and a decoded record encodes to bytes that decode the same.
#include "format/PdbFormat.h"

#include <cstdlib>

// Runs three round-trip checks on the input and aborts on the first mismatch, which the fuzzer
// reports as a crash. The record check takes the whole input; the entry and header checks each
// read a prefix of the same bytes, so inputs shorter than their fixed sizes skip them.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace corvane;
    const RecordTexts texts = DecodeRecordData(data, size);
    if (texts.field1.size() > kField1Capacity || texts.field2.size() > kField2Capacity ||
        texts.notes.size() > kNotesCapacity)
        std::abort();
    const std::string bytes = EncodeRecordData(texts);
    if (bytes.size() != RecordDataSize(texts))
        std::abort();
    // Decoded texts are compared, not bytes, so an input may differ from its re-encoding and still
    // pass.
    const RecordTexts again =
        DecodeRecordData(reinterpret_cast<const std::uint8_t *>(bytes.data()), bytes.size());
    if (!(again == texts))
        std::abort();
    if (size >= kRecordEntrySize) {
        const RecordEntry entry = DecodeRecordEntry(
            std::span<const std::uint8_t, kRecordEntrySize>(data, kRecordEntrySize));
        const auto encoded = EncodeRecordEntry(entry.dataOffset, entry.categoryCode);
        if (DecodeRecordEntry(encoded).categoryCode != entry.categoryCode)
            std::abort();
    }
    if (size >= kHeaderSize) {
        const DbHeader header =
            DecodeHeader(std::span<const std::uint8_t, kHeaderSize>(data, kHeaderSize));
        if (!(DecodeHeader(EncodeHeader(header)) == header))
            std::abort();
    }
    return 0;
}

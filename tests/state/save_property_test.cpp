// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Random saves against random files. Each generated text carries the outcome
// it was built to have (its bytes, or a refusal), so the expectation comes
// from how the text was made, not from running the same conversion twice.
// Whatever the mix, a save either stores exactly the expected bytes and
// nothing else, or leaves the file byte-identical.
#include "state/transaction/save_state.h"
#include "state/game/spell_list.h"
#include "test_support.h"
#include "sample_state.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace quelmar {
namespace {

using fixture::readBytes;
using fixture::writeBytes;

struct GeneratedText {
    std::string text;
    std::optional<std::uint8_t> keptCode;
    std::optional<std::vector<std::uint8_t>> bytes; ///< nothing when the text must be refused
};

class TextGenerator {
public:
    explicit TextGenerator(std::mt19937& random) : m_random(random) {}

    GeneratedText forField(const Field& field)
    {
        switch (field.kind) {
        case FieldKind::Byte:
            return byteText();
        case FieldKind::Word:
            return numberText(0, 65535, 2);
        case FieldKind::Long:
            return numberText(-2147483648LL, 2147483647LL, 4);
        case FieldKind::SpellCode:
            return spellText();
        default:
            break;
        }
        return {};
    }

private:
    std::int64_t between(std::int64_t low, std::int64_t high)
    {
        return std::uniform_int_distribution<std::int64_t>(low, high)(m_random);
    }

    bool chance(int percent) { return between(1, 100) <= percent; }

    template <std::size_t N>
    const char* pick(const char* const (&choices)[N])
    {
        return choices[static_cast<std::size_t>(between(0, N - 1))];
    }

    static std::vector<std::uint8_t> littleEndian(std::int64_t value, int size)
    {
        std::vector<std::uint8_t> bytes;
        const auto bits = static_cast<std::uint64_t>(value);
        for (int i = 0; i < size; ++i)
            bytes.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
        return bytes;
    }

    // Blanks around a number never change it.
    std::string padded(std::string text)
    {
        if (chance(15))
            text = " " + text;
        if (chance(15))
            text += "\t";
        return text;
    }

    // k + 0.5 goes to whichever of k and k + 1 is even.
    static std::int64_t evenNeighbour(std::int64_t k) { return (k % 2 == 0) ? k : k + 1; }

    GeneratedText byteText()
    {
        static const char* const garbage[] = {"", "   ", "abc", "12abc", "0x10", "1,5", "inf", "nan", "-", "1e", "&HFF"};
        switch (between(0, 5)) {
        case 0:
        case 1: {
            const std::int64_t value = between(0, 255);
            return {padded(std::to_string(value)), {}, littleEndian(value, 1)};
        }
        case 2: {
            const std::int64_t k = between(0, 255);
            const std::int64_t rounded = evenNeighbour(k);
            return {std::to_string(k) + ".5", {}, rounded <= 255 ? std::optional(littleEndian(rounded, 1)) : std::nullopt};
        }
        case 3:
            return {std::to_string(chance(50) ? between(256, 100000) : between(-100000, -1)), {}, std::nullopt};
        case 4:
            return {pick(garbage), {}, std::nullopt};
        default: {
            // A few hundred written with an exponent: "3e2" is 300.
            const std::int64_t digit = between(0, 9);
            const std::int64_t value = digit * 100;
            return {std::to_string(digit) + "e2", {}, value <= 255 ? std::optional(littleEndian(value, 1)) : std::nullopt};
        }
        }
    }

    GeneratedText numberText(std::int64_t low, std::int64_t high, int size)
    {
        static const char* const noNumber[] = {"", "  ", "abc", "inf", "nan", "&H10", "-", ".", "x1"};
        static const char* const suffix[] = {"abc", "-", " apples", ",5", "x", "e", "e+"};
        switch (between(0, 6)) {
        case 0:
        case 1: {
            const std::int64_t value = between(low, high);
            return {padded(std::to_string(value)), {}, littleEndian(value, size)};
        }
        case 2: {
            // The number a text begins with counts; the rest is ignored.
            const std::int64_t value = between(std::max<std::int64_t>(low, -1000), std::min<std::int64_t>(high, 1000));
            return {std::to_string(value) + pick(suffix), {}, littleEndian(value, size)};
        }
        case 3:
            return {pick(noNumber), {}, littleEndian(0, size)};
        case 4: {
            // "-7.5" is -(7 + 0.5), so a negative half goes to the even neighbour of its magnitude.
            const std::int64_t k = between(std::max<std::int64_t>(low, -100000), high);
            const std::string text = (k < 0 ? "-" + std::to_string(-k) : std::to_string(k)) + ".5";
            const std::int64_t rounded = (k < 0) ? -evenNeighbour(-k) : evenNeighbour(k);
            return {text, {}, rounded <= high ? std::optional(littleEndian(rounded, size)) : std::nullopt};
        }
        case 5: {
            const std::int64_t beyond = chance(50) ? high + between(1, 1000000) : low - between(1, 1000000);
            return {std::to_string(beyond), {}, std::nullopt};
        }
        default:
            return {chance(50) ? "1e400" : "-1e400", {}, std::nullopt};
        }
    }

    GeneratedText spellText()
    {
        switch (between(0, 5)) {
        case 0:
        case 1: {
            const auto& entry = spellList()[static_cast<std::size_t>(between(0, kSpellEntryCount - 1))];
            return {std::string(entry.text), chance(20) ? std::optional<std::uint8_t>(77) : std::nullopt,
                    std::vector<std::uint8_t>{entry.code}};
        }
        case 2: {
            const auto code = static_cast<std::uint8_t>(between(0, 255));
            return {"Unknown", code, std::vector<std::uint8_t>{code}};
        }
        case 3: {
            // A typed code is read whole: "123" is 123; above a byte it is refused.
            const std::int64_t value = between(0, 999);
            if (value > 255)
                return {std::to_string(value), {}, std::nullopt};
            return {std::to_string(value), {}, std::vector<std::uint8_t>{static_cast<std::uint8_t>(value)}};
        }
        case 4:
            // Neither a spell nor a code: refused, never taken as 0.
            return {chance(50) ? "" : "Fire", {}, std::nullopt};
        default:
            return {"-" + std::to_string(between(1, 9)), {}, std::nullopt};
        }
    }

    std::mt19937& m_random;
};

struct Trial {
    SaveRequest request;
    std::vector<std::pair<std::int64_t, std::vector<std::uint8_t>>> writes; ///< 0-based offset, bytes
    std::size_t refusedCount = 0;
    std::string summary;
};

// With thirty-odd fields edited, almost every trial would hold some refused
// text; half the trials therefore draw only texts that can be stored.
Trial makeTrial(std::mt19937& random, bool allowRefusedTexts)
{
    TextGenerator generator(random);
    std::bernoulli_distribution edited(0.6);
    std::bernoulli_distribution flag(0.4);
    Trial trial;
    std::ostringstream summary;
    for (const Field* field : loadOrder()) {
        if (!edited(random))
            continue;
        GeneratedText generated = generator.forField(*field);
        while (!allowRefusedTexts && !generated.bytes)
            generated = generator.forField(*field);
        summary << field->name << "=\"" << generated.text << "\"";
        if (generated.keptCode)
            summary << "(kept " << int(*generated.keptCode) << ")";
        summary << (generated.bytes ? " " : "[refused] ");
        trial.request.edits.push_back({field, generated.text, generated.keptCode});
        if (generated.bytes)
            trial.writes.emplace_back(field->offset(), *generated.bytes);
        else
            ++trial.refusedCount;
    }
    const std::vector<std::uint8_t> experience = {0x7F, 0x96, 0x98};
    const std::vector<std::uint8_t> killMarker = {0x40, 0x00};
    for (int character = 0; character < 2; ++character) {
        if ((trial.request.maxExperience[static_cast<std::size_t>(character)] = flag(random))) {
            trial.writes.emplace_back((character == 0 ? 10729 : 10825) - 1, experience);
            summary << "exp" << character + 1 << " ";
        }
    }
    for (int enemy = 0; enemy < 3; ++enemy) {
        if ((trial.request.killEnemy[static_cast<std::size_t>(enemy)] = flag(random))) {
            trial.writes.emplace_back(10931 + 128 * enemy - 1, killMarker);
            summary << "kill" << enemy + 1 << " ";
        }
    }
    if ((trial.request.fillItemStorage = flag(random))) {
        std::vector<std::uint8_t> items;
        for (int code = 1; code <= 255; ++code) {
            items.push_back(static_cast<std::uint8_t>(code));
            items.push_back(99);
        }
        trial.writes.emplace_back(22548 - 1, items);
        summary << "items";
    }
    trial.summary = summary.str();
    return trial;
}

std::vector<std::uint8_t> randomFile(std::mt19937& random)
{
    // Mostly long enough for anything, sometimes cut anywhere a save might reach.
    std::size_t length = 0;
    switch (std::uniform_int_distribution<int>(0, 3)(random)) {
    case 0:
        length = std::uniform_int_distribution<std::size_t>(11150, 11200)(random);
        break;
    case 1:
        length = std::uniform_int_distribution<std::size_t>(23040, 23070)(random);
        break;
    default:
        length = std::uniform_int_distribution<std::size_t>(23057, 40000)(random);
        break;
    }
    std::vector<std::uint8_t> bytes(length);
    std::uniform_int_distribution<int> byte(0, 255);
    for (std::uint8_t& each : bytes)
        each = static_cast<std::uint8_t>(byte(random));
    // Random bytes behind the header ZSNES writes, without which no file is a ZSNES state.
    std::ranges::copy(fixture::kSampleHeader, bytes.begin());
    return bytes;
}

TEST(SaveProperty, StoresExactlyTheExpectedBytesOrLeavesTheFileAlone)
{
    std::mt19937 random(20240611);
    test::TempDir dir;
    const std::string path = dir.path("state.zs1");
    int stored = 0;
    int refusedTexts = 0;
    int tooShort = 0;
    for (int iteration = 0; iteration < 400; ++iteration) {
        const Trial trial = makeTrial(random, iteration % 2 == 1);
        const std::vector<std::uint8_t> before = randomFile(random);
        writeBytes(path, before);
        SCOPED_TRACE("iteration " + std::to_string(iteration) + ", file of " + std::to_string(before.size()) +
                     " bytes: " + trial.summary);

        // A save only goes into a file long enough to be a save state.
        std::int64_t required = kLastLoadedPosition;
        for (const auto& [offset, bytes] : trial.writes)
            required = std::max(required, offset + static_cast<std::int64_t>(bytes.size()));

        const SaveResult result = saveState(path, trial.request);
        const std::vector<std::uint8_t> after = readBytes(path);

        if (trial.refusedCount > 0) {
            ++refusedTexts;
            EXPECT_EQ(result.refusals.size(), trial.refusedCount);
            EXPECT_FALSE(result.error.has_value());
            ASSERT_EQ(after, before);
        } else if (static_cast<std::int64_t>(before.size()) < required) {
            ++tooShort;
            EXPECT_TRUE(result.refusals.empty());
            EXPECT_TRUE(result.error.has_value());
            ASSERT_EQ(after, before);
        } else {
            ++stored;
            ASSERT_TRUE(result.ok()) << (result.refusals.empty() ? result.error->reason : result.refusals.front());
            std::vector<std::uint8_t> expected = before;
            for (const auto& [offset, bytes] : trial.writes)
                std::copy(bytes.begin(), bytes.end(), expected.begin() + offset);
            ASSERT_EQ(after.size(), expected.size());
            const std::vector<int> wrong = test::differingPositions(after, expected);
            ASSERT_TRUE(wrong.empty()) << "first wrong position " << wrong.front();
        }
    }
    // Each outcome must actually have been exercised for the property to mean anything.
    EXPECT_GT(stored, 20);
    EXPECT_GT(refusedTexts, 20);
    EXPECT_GT(tooShort, 5);
}

} // namespace
} // namespace quelmar

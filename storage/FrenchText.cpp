#include "storage/FrenchText.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <QLocale>
#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <numeric>

namespace storage::french {

namespace {

// One collator per thread: QCollator is reentrant, not thread-safe, and SQLite may call the
// collation from any thread that owns a handle.
QCollator& collator() {
    thread_local QCollator instance = [] {
        QCollator c(QLocale(QLocale::French, QLocale::France));
        c.setCaseSensitivity(Qt::CaseInsensitive);
        c.setNumericMode(false);
        c.setIgnorePunctuation(false);
        return c;
    }();
    return instance;
}

// The weight of each ASCII character under the collator, 0 for the ones it ignores (control
// characters). Under a case-insensitive order the ASCII characters differ at the first level
// only, so comparing two ASCII texts weight by weight gives the collator's answer.
struct AsciiWeights {
    std::array<std::uint8_t, 128> weight{};

    AsciiWeights() {
        QCollator& c = collator();
        const QString base = QStringLiteral("a");
        std::vector<int> shown;
        for (int ch = 0; ch < 128; ++ch) {
            if (c.compare(base + QChar(ch), base) == 0)
                weight[ch] = 0;
            else
                shown.push_back(ch);
        }
        auto single = [](int ch) {
            return QString(QChar(ch));
        };
        std::stable_sort(shown.begin(), shown.end(),
                         [&](int x, int y) { return c.compare(single(x), single(y)) < 0; });
        int next = 0;
        for (std::size_t i = 0; i < shown.size(); ++i) {
            if (i == 0 || c.compare(single(shown[i - 1]), single(shown[i])) != 0)
                ++next;
            weight[shown[i]] = static_cast<std::uint8_t>(next);
        }
    }
};

const AsciiWeights& asciiWeights() {
    static const AsciiWeights weights;
    return weights;
}

// The weights of the shown ASCII characters fit in seven bits; so many fit in 128 bits.
constexpr std::size_t prefixWeights = 18;

int compareAscii(std::string_view a, std::string_view b) {
    const auto& w = asciiWeights().weight;
    std::size_t i = 0;
    std::size_t j = 0;
    for (;;) {
        while (i < a.size() && w[static_cast<unsigned char>(a[i])] == 0)
            ++i;
        while (j < b.size() && w[static_cast<unsigned char>(b[j])] == 0)
            ++j;
        if (i == a.size() || j == b.size())
            return (i == a.size() ? 0 : 1) - (j == b.size() ? 0 : 1);
        const int x = w[static_cast<unsigned char>(a[i])];
        const int y = w[static_cast<unsigned char>(b[j])];
        if (x != y)
            return x < y ? -1 : 1;
        ++i;
        ++j;
    }
}

void appendAsciiKey(std::string_view text, std::string& key) {
    const auto& w = asciiWeights().weight;
    for (char ch : text) {
        const std::uint8_t weight = w[static_cast<unsigned char>(ch)];
        if (weight != 0)
            key.push_back(static_cast<char>(weight));
    }
}

// The precomposed Latin letters (U+0080 to U+024F) whose first level under the collator is
// that of an ASCII text: "é" is "e", "œ" is "oe". Each is checked against the collator itself, so
// a letter it orders otherwise is simply not covered and its texts take the full path.
struct LatinLetters {
    static constexpr char32_t first = 0x80;
    static constexpr char32_t end = 0x250;
    std::array<std::string, end - first> weights; // empty: not covered
    // The letter's small form when the collator holds the two equal, else the letter itself.
    std::array<char16_t, end - first> small{};

    LatinLetters() {
        QCollator& c = collator();
        const auto& ascii = asciiWeights().weight;
        // Letters that do not decompose to their base letter.
        const std::pair<char16_t, const char*> spelled[] = {
            {u'æ', "ae"}, {u'Æ', "AE"}, {u'œ', "oe"}, {u'Œ', "OE"}, {u'ß', "ss"}, {u'ø', "o"},
            {u'Ø', "O"},  {u'đ', "d"},  {u'Đ', "D"},  {u'ł', "l"},  {u'Ł', "L"},  {u'ı', "i"}};
        for (char32_t cp = first; cp < end; ++cp) {
            const QString letter{QChar(char16_t(cp))};
            QString base;
            for (const auto& [ch, text] : spelled)
                if (ch == cp)
                    base = QString::fromLatin1(text);
            if (base.isEmpty()) {
                const QString parts = letter.normalized(QString::NormalizationForm_D);
                if (parts.size() < 2 || !parts.at(0).isLetter() || parts.at(0).unicode() >= 0x80)
                    continue;
                bool marksOnly = true;
                for (qsizetype i = 1; i < parts.size(); ++i)
                    marksOnly = marksOnly && parts.at(i).unicode() >= 0x300 &&
                                parts.at(i).unicode() < 0x370;
                if (!marksOnly)
                    continue;
                base = parts.left(1);
            }
            // Equal at the first level exactly when the next character decides both ways.
            const bool same = c.compare(letter + u'z', base + u'a') > 0 &&
                              c.compare(letter + u'a', base + u'b') < 0 &&
                              c.compare(letter + u'2', base + u'1') > 0 &&
                              c.compare(letter + u'1', base + u'2') < 0;
            if (!same)
                continue;
            std::string& w = weights[cp - first];
            for (QChar ch : base)
                w.push_back(static_cast<char>(ascii[ch.unicode()]));
        }
        for (char32_t cp = first; cp < end; ++cp) {
            const QChar letter{char16_t(cp)};
            const QChar lower = letter.toLower();
            const bool equal = lower.unicode() >= first && lower.unicode() < end &&
                               c.compare(QString(letter), QString(lower)) == 0;
            small[cp - first] = equal ? lower.unicode() : char16_t(cp);
        }
    }
};

const LatinLetters& latinLetters() {
    static const LatinLetters letters;
    return letters;
}

// A two-byte UTF-8 sequence at text[i] holding a letter below LatinLetters::end, or 0.
char32_t latinAt(std::string_view text, std::size_t i) {
    // Two-byte sequences from 0xC2 to 0xC9 hold U+0080 to U+027F.
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0xC2 || byte > 0xC9 || i + 1 >= text.size())
        return 0;
    const auto next = static_cast<unsigned char>(text[i + 1]);
    if ((next & 0xC0) != 0x80)
        return 0;
    const char32_t cp = (char32_t(byte & 0x1F) << 6) | (next & 0x3F);
    return cp < LatinLetters::end ? cp : 0;
}

// Appends the text's first-level key (ASCII weights, accents dropped) to key; false when the
// text holds a character the fast path does not cover. accented tells whether a second level
// (the accents) may still tell it apart from a text with the same key.
bool appendFirstLevelKey(std::string_view text, std::string& key, bool& accented) {
    const auto& ascii = asciiWeights().weight;
    accented = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            if (ascii[byte] != 0)
                key.push_back(static_cast<char>(ascii[byte]));
            continue;
        }
        const char32_t cp = latinAt(text, i);
        if (cp == 0)
            return false;
        const std::string& w = latinLetters().weights[cp - LatinLetters::first];
        if (w.empty())
            return false;
        key += w;
        accented = true;
        ++i;
    }
    return true;
}

// The character of a covered text at i in its small form where the collator holds both forms
// equal; i moves past it.
char16_t smallAt(std::string_view text, std::size_t& i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) {
        ++i;
        return char16_t(byte >= 'A' && byte <= 'Z' ? byte + 32 : byte);
    }
    const char16_t small = latinLetters().small[latinAt(text, i) - LatinLetters::first];
    i += 2;
    return small;
}

// Whether two covered texts are the same but for case: then they are equal in the order.
bool sameButCase(std::string_view a, std::string_view b) {
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size())
        if (smallAt(a, i) != smallAt(b, j))
            return false;
    return i == a.size() && j == b.size();
}

QString fromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::u32string foldedCodePoints(const QString& text) {
    const QList<uint> points =
        text.normalized(QString::NormalizationForm_C).toCaseFolded().toUcs4();
    return std::u32string(points.cbegin(), points.cend());
}

char foldAscii(char ch) {
    return (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch - 'A' + 'a') : ch;
}

// "*" any run, "?" one element, the rest literally; backtracks to the last "*" only, which is
// enough for these patterns and keeps the work bounded by the product of the lengths.
template <typename Str, typename Fold>
bool matchWildcards(const Str& pattern, const Str& text, Fold fold) {
    using Ch = typename Str::value_type;
    const Ch star = static_cast<Ch>('*');
    const Ch one = static_cast<Ch>('?');
    std::size_t p = 0;
    std::size_t t = 0;
    std::size_t starAt = Str::npos;
    std::size_t resumeAt = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == star) {
            starAt = p++;
            resumeAt = t;
        } else if (p < pattern.size() && (pattern[p] == one || pattern[p] == fold(text[t]))) {
            ++p;
            ++t;
        } else if (starAt != Str::npos) {
            p = starAt + 1;
            t = ++resumeAt;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == star)
        ++p;
    return p == pattern.size();
}

// Whether each character from U+0080 to U+02FF, alone, stays itself under NFC and folds to one
// character that is not ASCII: in a text, such a character can only meet a "?" or a "*" of an
// ASCII pattern. Combining marks, which could join the letter before them, come after U+02FF.
constexpr char32_t InertEnd = 0x300;
const std::array<bool, InertEnd - 0x80>& inertLatin() {
    static const std::array<bool, InertEnd - 0x80> table = [] {
        std::array<bool, InertEnd - 0x80> inert{};
        for (char32_t point = 0x80; point < InertEnd; ++point) {
            const QString alone = QString::fromUcs4(&point, 1);
            const std::u32string folded = foldedCodePoints(alone);
            inert[point - 0x80] = alone.normalized(QString::NormalizationForm_C) == alone &&
                                  folded.size() == 1 && folded[0] >= 0x80;
        }
        return inert;
    }();
    return table;
}

// The text as an ASCII pattern sees it, folded into out without the collator: ASCII folded,
// each inert character one byte 0x80 that no ASCII character equals. False when a character
// needs the full folding (or the text is no valid UTF-8 there).
// out takes at most text.size() bytes; returns how many, or -1 when the text needs the full fold.
std::ptrdiff_t foldForAsciiPattern(std::string_view text, char* out) {
    const auto& inert = inertLatin();
    char* const start = out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            *out++ = foldAscii(char(byte));
            continue;
        }
        if (byte < 0xC2 || byte >= 0xE0 || i + 1 >= text.size()) // two bytes only
            return -1;
        const auto next = static_cast<unsigned char>(text[i + 1]);
        if ((next & 0xC0) != 0x80)
            return -1;
        const char32_t point = (char32_t(byte & 0x1F) << 6) | char32_t(next & 0x3F);
        if (point >= InertEnd || !inert[point - 0x80])
            return -1;
        *out++ = char(0x80);
        ++i;
    }
    return out - start;
}

} // namespace

bool isAscii(std::string_view text) {
    for (char ch : text)
        if (static_cast<unsigned char>(ch) >= 0x80)
            return false;
    return true;
}

int compare(const QString& a, const QString& b) {
    if (a.isEmpty() || b.isEmpty()) {
        if (a.isEmpty() && b.isEmpty())
            return 0;
        // QCollator answers by length alone when one side is empty; a text made only of
        // characters the order ignores is equal to the empty text.
        const QString& other = a.isEmpty() ? b : a;
        const QString base = QStringLiteral("a");
        if (collator().compare(base, base + other) == 0)
            return 0;
        return a.isEmpty() ? -1 : 1;
    }
    const int result = collator().compare(a, b);
    return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

int compare(std::string_view a, std::string_view b) {
    if (isAscii(a) && isAscii(b))
        return compareAscii(a, b);
    thread_local std::string keyA, keyB;
    keyA.clear();
    keyB.clear();
    bool accentedA = false;
    bool accentedB = false;
    if (appendFirstLevelKey(a, keyA, accentedA) && appendFirstLevelKey(b, keyB, accentedB)) {
        const int first = keyA.compare(keyB);
        if (first != 0)
            return first < 0 ? -1 : 1;
        if (!accentedA && !accentedB)
            return 0;
    }
    return compare(fromUtf8(a), fromUtf8(b));
}

namespace {

// The first-level keys of texts, when the fast path covers them all.
struct FirstLevelKeys {
    // A text's place with the first eighteen weights of its key, packed seven bits apiece: they
    // decide most comparisons without leaving the sorted array. Weights are never 0, so a
    // shorter key packs lower.
    struct Entry {
        unsigned __int128 prefix;
        std::uint32_t text;
    };
    bool covered = true;
    std::vector<Entry> entries;         // by text, until sorted
    std::vector<std::string_view> keys; // by text, into buffer
    std::vector<char> accented;         // by text
    std::string buffer;                 // every key, one after the other
};

// The order of the entries: on their first-level keys.
auto entryOrder(const FirstLevelKeys& first) {
    return [&keys = first.keys](const FirstLevelKeys::Entry& x, const FirstLevelKeys::Entry& y) {
        if (x.prefix != y.prefix)
            return x.prefix < y.prefix;
        return keys[x.text] < keys[y.text];
    };
}

// The keys of the texts; first.covered is false when one of them is beyond the fast path.
void makeFirstLevelKeys(FirstLevelKeys& first, const std::vector<std::string_view>& texts) {
    const std::size_t count = texts.size();
    first.entries.reserve(count);
    first.accented.assign(count, 0);
    // A key takes about as many bytes as its text: one block for them all.
    std::size_t bytes = 0;
    for (std::string_view text : texts)
        bytes += text.size();
    std::string& buffer = first.buffer;
    buffer.reserve(bytes);
    std::vector<std::size_t> ends(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::string_view text = texts[i];
        const std::size_t keyBegin = buffer.size();
        bool hasAccent = false;
        if (isAscii(text)) {
            appendAsciiKey(text, buffer);
        } else if (!appendFirstLevelKey(text, buffer, hasAccent)) {
            first.covered = false;
            return;
        }
        first.accented[i] = hasAccent;
        ends[i] = buffer.size();
        unsigned __int128 prefix = 0;
        for (std::size_t b = 0; b < prefixWeights; ++b)
            prefix = (prefix << 7) | (keyBegin + b < buffer.size()
                                          ? static_cast<unsigned char>(buffer[keyBegin + b])
                                          : 0);
        first.entries.push_back({prefix, std::uint32_t(i)});
    }
    // The views are taken once the buffer is whole: it no longer moves.
    first.keys.reserve(count);
    std::size_t begin = 0;
    for (std::size_t i = 0; i < count; begin = ends[i++])
        first.keys.push_back(std::string_view(buffer).substr(begin, ends[i] - begin));
}

// Ranks, from next on, texts that share their first-level key: equal unless an accent tells
// them apart, then in the collator's order unless they differ only by case.
void rankAlike(const std::vector<std::string_view>& texts, const std::uint32_t* group,
               std::size_t size, bool anyAccent, std::vector<std::uint32_t>& ranks,
               std::uint32_t& next) {
    bool alike = true;
    if (anyAccent && size > 1) {
        for (std::size_t i = 1; alike && i < size; ++i)
            alike = sameButCase(texts[group[0]], texts[group[i]]);
    }
    if (alike) {
        for (std::size_t i = 0; i < size; ++i)
            ranks[group[i]] = next;
        return;
    }
    std::vector<std::pair<QString, std::uint32_t>> ordered;
    for (std::size_t i = 0; i < size; ++i)
        ordered.emplace_back(fromUtf8(texts[group[i]]), group[i]);
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const auto& x, const auto& y) { return compare(x.first, y.first) < 0; });
    for (std::size_t i = 0; i < ordered.size(); ++i) {
        if (i > 0 && compare(ordered[i - 1].first, ordered[i].first) != 0)
            ++next;
        ranks[ordered[i].second] = next;
    }
}

} // namespace

std::vector<std::uint32_t> rankTexts(const std::vector<std::string_view>& texts,
                                     std::uint32_t* rankCount) {
    const std::size_t count = texts.size();
    std::vector<std::uint32_t> ranks(count, 0);
    std::vector<std::uint32_t> order(count);
    std::uint32_t next = 0;

    FirstLevelKeys first;
    makeFirstLevelKeys(first, texts);
    if (first.covered) {
        using Entry = FirstLevelKeys::Entry;
        const auto& keys = first.keys;
        std::sort(first.entries.begin(), first.entries.end(), entryOrder(first));
        for (std::size_t i = 0; i < count; ++i)
            order[i] = first.entries[i].text;
        for (std::size_t begin = 0; begin < count;) {
            const Entry& head = first.entries[begin];
            std::size_t end = begin + 1;
            bool anyAccent = first.accented[head.text];
            for (; end < count && first.entries[end].prefix == head.prefix &&
                   keys[first.entries[end].text] == keys[head.text];
                 ++end)
                anyAccent = anyAccent || first.accented[first.entries[end].text];
            if (begin > 0)
                ++next;
            rankAlike(texts, order.data() + begin, end - begin, anyAccent, ranks, next);
            begin = end;
        }
    } else {
        // The collator's own sort keys: compared bytewise, they give its order exactly.
        std::vector<QCollatorSortKey> sortKeys;
        sortKeys.reserve(count);
        QCollator& c = collator();
        for (std::string_view text : texts)
            sortKeys.push_back(c.sortKey(fromUtf8(text)));
        std::iota(order.begin(), order.end(), 0u);
        std::sort(order.begin(), order.end(), [&](std::uint32_t x, std::uint32_t y) {
            return sortKeys[x].compare(sortKeys[y]) < 0;
        });
        for (std::size_t i = 0; i < count; ++i) {
            if (i > 0 && sortKeys[order[i - 1]].compare(sortKeys[order[i]]) != 0)
                ++next;
            ranks[order[i]] = next;
        }
    }
    if (rankCount)
        *rankCount = texts.empty() ? 0 : next + 1;
    return ranks;
}

Pattern::Pattern(std::string_view pattern)
    : ascii_(isAscii(pattern)) {
    if (ascii_) {
        asciiFolded_.reserve(pattern.size());
        for (char ch : pattern)
            asciiFolded_.push_back(foldAscii(ch));
    }
    folded_ = foldedCodePoints(fromUtf8(pattern));
}

bool Pattern::matches(std::string_view text) const {
    if (ascii_) {
        // Folded on the stack: a search folds every text of a field.
        QVarLengthArray<char, 256> simple(qsizetype(text.size()));
        const std::ptrdiff_t size = foldForAsciiPattern(text, simple.data());
        if (size >= 0)
            return matchWildcards(std::string_view(asciiFolded_),
                                  std::string_view(simple.data(), std::size_t(size)),
                                  [](char ch) { return ch; });
    }
    const std::u32string folded = foldedCodePoints(fromUtf8(text));
    return matchWildcards(std::u32string_view(folded_), std::u32string_view(folded),
                          [](char32_t ch) { return ch; });
}

} // namespace storage::french

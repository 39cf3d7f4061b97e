#include "storage/FrenchText.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <QLocale>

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

std::string asciiKey(std::string_view text) {
    const auto& w = asciiWeights().weight;
    std::string key;
    key.reserve(text.size());
    for (char ch : text) {
        const std::uint8_t weight = w[static_cast<unsigned char>(ch)];
        if (weight != 0)
            key.push_back(static_cast<char>(weight));
    }
    return key;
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
    return compare(fromUtf8(a), fromUtf8(b));
}

std::vector<std::uint32_t> rankTexts(const std::vector<std::string_view>& texts,
                                     std::uint32_t* rankCount) {
    std::vector<std::uint32_t> ranks(texts.size(), 0);
    std::vector<std::uint32_t> order(texts.size());
    std::iota(order.begin(), order.end(), 0u);
    std::uint32_t next = 0;

    const bool allAscii = std::all_of(texts.begin(), texts.end(), isAscii);
    if (allAscii) {
        std::vector<std::string> keys;
        keys.reserve(texts.size());
        for (std::string_view text : texts)
            keys.push_back(asciiKey(text));
        std::sort(order.begin(), order.end(),
                  [&](std::uint32_t x, std::uint32_t y) { return keys[x] < keys[y]; });
        for (std::size_t i = 0; i < order.size(); ++i) {
            if (i > 0 && keys[order[i - 1]] != keys[order[i]])
                ++next;
            ranks[order[i]] = next;
        }
    } else {
        // The collator's own sort keys: compared bytewise, they give its order exactly.
        std::vector<QCollatorSortKey> keys;
        keys.reserve(texts.size());
        QCollator& c = collator();
        for (std::string_view text : texts)
            keys.push_back(c.sortKey(fromUtf8(text)));
        std::sort(order.begin(), order.end(),
                  [&](std::uint32_t x, std::uint32_t y) { return keys[x].compare(keys[y]) < 0; });
        for (std::size_t i = 0; i < order.size(); ++i) {
            if (i > 0 && keys[order[i - 1]].compare(keys[order[i]]) != 0)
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
    if (ascii_ && isAscii(text))
        return matchWildcards(std::string_view(asciiFolded_), text, foldAscii);
    const std::u32string folded = foldedCodePoints(fromUtf8(text));
    return matchWildcards(std::u32string_view(folded_), std::u32string_view(folded),
                          [](char32_t ch) { return ch; });
}

} // namespace storage::french

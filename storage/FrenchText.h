#pragma once

#include <QString>

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

// The French alphabetical order of texts, regardless of case, with accents beside their letters
// ("abel" < "Émile" < "emma" < "Zoé"), and the LIKE patterns of the engine. Texts are UTF-8 as
// SQLite hands them over. Texts of ASCII and accented Latin letters are ordered on their letters
// first without the collator, which is asked only to order the accents of texts that share their
// letters; both give the collator's own answers.
namespace storage::french {

// Negative, zero or positive as a sorts before, with or after b.
int compare(std::string_view a, std::string_view b);
int compare(const QString& a, const QString& b);

bool isAscii(std::string_view text);

// The dense ranks of distinct texts in the French order: rank[i] for texts[i], from 0, equal
// ranks for texts the order holds equal. Returns the number of ranks through rankCount.
std::vector<std::uint32_t> rankTexts(const std::vector<std::string_view>& texts,
                                     std::uint32_t* rankCount = nullptr);

// A LIKE pattern: "*" matches any run of characters, "?" one character, every other character
// itself, regardless of case.
class Pattern {
public:
    explicit Pattern(std::string_view pattern);
    bool matches(std::string_view text) const;

private:
    bool ascii_;
    std::string asciiFolded_;
    std::u32string folded_;
};

} // namespace storage::french

/*
 * Turns number format strings into compact records and uses the records to convert text to numbers
 * and numbers to text. StringToFormatRec parses a string into up to three parts (positive,
 * negative, zero) and packs them with encode; reading and writing unpack them again with decode.
 * Building, reading and writing all start by loading a Symbols from the caller's parts table, and
 * nothing is kept between calls. The extended80 entry points convert at the edge and go through
 * the long double ones.
 */
#include "platform/core/NumberFormat.h"

#include "platform/core/PascalStrings.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Items of a canonical part. A literal is 'L' followed by its character.
enum : char {
    // These codes are independent of the table. With a table whose decimal point is ',' and
    // thousands separator '.', the format "#.##0,00" is stored as "#,##0.00", and the table given
    // at conversion time supplies the characters again. Literals keep the character typed in the
    // format.
    kLiteral = 'L',
    kZeroDigit = '0',
    kNonLeaderDigit = '#',
    kLeaderDigit = '^',
    kDecimal = '.',
    kThousands = ',',
    kPercent = '%',
    kExpPlus = '+',   // exponent always signed
    kExpMinus = '-',  // exponent signed only when negative
};
// Written by encode and required by decode, so a change to the item codes or the packing needs a
// new value here, or old records would be misread.
constexpr UInt8 kCanonicalVersion = 1;

// A zero char or an empty string counts as a symbol the table does not supply, which is why
// several comparisons below also test the symbol itself for zero.
struct Symbols {
    char leftQuote, rightQuote, leadPlacer, leader, nonLeader, zeroLead, percent, plus, minus,
        thousands, separator, escape, decimal;
    std::string ePlus, eMinus, eMinusPlus;
};

// Flattens a table string to single bytes. A character may sit in either byte of its pair; if both
// bytes are used or both are zero, the whole string is dropped and treated as absent.
std::string arrText(const WideCharArr& arr)
{
    std::string text;
    for (SInt16 i = 0; i < arr.size && i < 10; ++i) {
        const WideChar& w = arr.data[i];
        char c = w.a[1] == 0 ? w.a[0] : (w.a[0] == 0 ? w.a[1] : 0);
        if (!c)
            return {};
        text += c;
    }
    return text;
}

bool readSymbols(const NumberParts* parts, Symbols& s)
{
    if (!parts || parts->version != kCurNumberPartsVersion)
        return false;
    auto c = [&](SInt16 token) { return NumberPartsChar(*parts, token); };
    // Filled by position, so this list must follow the field order of Symbols. The first thirteen
    // share one type, and a swap would compile without complaint.
    s = Symbols{c(tokLeftQuote), c(tokRightQuote), c(tokLeadPlacer), c(tokLeader),
                c(tokNonLeader), c(tokZeroLead),   c(tokPercent),    c(tokPlusSign),
                c(tokMinusSign), c(tokThousands),  c(tokSeparator),  c(tokEscape),
                c(tokDecPoint),  arrText(parts->pePlus), arrText(parts->peMinus),
                arrText(parts->peMinusPlus)};
    // A table without digits' companions cannot describe a number.
    return s.decimal && s.minus && s.zeroLead;
}

// An empty string never matches. Without that test an absent exponent string would match
// everywhere with length 0, and parseFormat would not advance.
bool startsWith(std::string_view text, size_t at, const std::string& what)
{
    return !what.empty() && text.substr(at, what.size()) == what;
}

using Part = std::string;  // the items of one part

// --- format strings -------------------------------------------------------------------------

FormatStatus parseFormat(std::string_view text, const Symbols& s, std::vector<Part>& parts)
{
    // Even a format without separators has one part, so parts.back() is valid from the first
    // character on.
    parts.assign(1, Part());
    bool decimal = false, percent = false, exponent = false, digits = false;
    for (size_t i = 0; i < text.size();) {
        char c = text[i];
        Part& part = parts.back();
        if (c == s.leftQuote && s.leftQuote) {
            size_t end = text.find(s.rightQuote, i + 1);
            if (end == std::string_view::npos)
                return fMissingDelimiter;
            // Quoted characters are stored as literal pairs, so a quoted '0' or '.' is never taken
            // for a placeholder: 'a0' becomes "LaL0".
            for (size_t k = i + 1; k < end; ++k)
                part += {kLiteral, text[k]};
            i = end + 1;
            continue;
        }
        if (c == s.escape && s.escape) {
            if (i + 1 >= text.size())
                return fMissingDelimiter;
            part += {kLiteral, text[i + 1]};
            i += 2;
            continue;
        }
        if (c == s.separator && s.separator) {
            // Only the first part must have a digit placeholder. Later ones may be text alone, as
            // in "0;-0;'zero'".
            if (!digits && parts.size() == 1)
                return fFormStrIsNAN;
            if (parts.size() == 3)
                return fExtraSeparator;
            parts.emplace_back();
            // The duplicate checks apply per part, so each part may have its own decimal point,
            // percent sign and exponent.
            decimal = percent = exponent = digits = false;
            ++i;
            continue;
        }
        // The exponent strings, longest first, so "E+" is not read as "E".
        const std::string* exps[] = {&s.ePlus, &s.eMinus, &s.eMinusPlus};
        bool matched = false;
        for (int k = 0; k < 3 && !matched; ++k) {
            if (startsWith(text, i, *exps[k])) {
                if (exponent)
                    return fExtraExp;
                exponent = true;
                // Only the first string, ePlus, asks for a sign on every exponent; the other two
                // ask for one on negative exponents only.
                part += k == 0 ? kExpPlus : kExpMinus;
                i += exps[k]->size();
                matched = true;
            }
        }
        if (matched)
            continue;
        if (c == s.zeroLead || c == s.nonLeader || c == s.leadPlacer) {
            part += c == s.zeroLead ? kZeroDigit : (c == s.nonLeader ? kNonLeaderDigit : kLeaderDigit);
            digits = true;
        } else if (c == s.decimal) {
            if (decimal || exponent)
                return fExtraDecimal;
            decimal = true;
            part += kDecimal;
        } else if (c == s.thousands && !decimal && !exponent) {
            // After the decimal point or in the exponent, a thousands character falls through to
            // the literal branch and is written as it stands.
            part += kThousands;
        } else if (c == s.percent) {
            if (percent)
                return fExtraPercent;
            percent = true;
            part += kPercent;
        } else {
            // Everything unrecognised is a literal, including a minus sign: the second part of
            // "0;-0" is stored as "L-0".
            part += {kLiteral, c};
        }
        ++i;
    }
    if (!digits && parts.size() == 1)
        return fFormStrIsNAN;
    return fFormatOK;
}

// Packs a count byte, then a length byte and the items for each part. "0.0;-0.0" gives 2, 3,
// "0.0", 5, "L-0.0", 11 bytes in all. With no parts only the zero count is stored, and fLength 1
// is the free-form record. On failure out is left untouched.
bool encode(const std::vector<Part>& parts, NumFormatString& out)
{
    std::string data(1, char(parts.size()));
    for (const Part& part : parts) {
        if (part.size() > 255)
            return false;
        data += char(part.size());
        data += part;
    }
    if (data.size() > sizeof out.data)
        return false;
    // Clearing the whole record first gives equal formats equal bytes, unused tail included.
    std::memset(&out, 0, sizeof out);
    out.fVersion = kCanonicalVersion;
    out.fLength = UInt8(data.size());
    std::memcpy(out.data, data.data(), data.size());
    return true;
}

// The reverse of encode. Each length is checked against fLength before it is used, so a damaged
// record makes this fail instead of reading past the data.
bool decode(const NumFormatString* in, std::vector<Part>& parts)
{
    parts.clear();
    if (!in || in->fVersion != kCanonicalVersion || in->fLength == 0 || in->fLength > sizeof in->data)
        return false;
    std::string_view data(in->data, in->fLength);
    // The cast keeps a count or length above 127 from turning negative where char is signed.
    size_t count = UInt8(data[0]), at = 1;
    if (count > 3)
        return false;
    for (size_t k = 0; k < count; ++k) {
        if (at >= data.size())
            return false;
        size_t n = UInt8(data[at++]);
        if (at + n > data.size())
            return false;
        parts.emplace_back(data.substr(at, n));
        at += n;
    }
    return true;
}

// --- reading numbers ------------------------------------------------------------------------

struct ReadResult {
    // The value is meaningful even when status reports a problem: it holds what was read up to
    // that point.
    long double value = 0;
    FormatStatus status = fFormatOK;
};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Three digits and then no fourth: what may follow a thousands separator ("1,5" is not 15).
bool groupFollows(std::string_view text, size_t at)
{
    // "1,234" passes at index 2, while "1,2345" fails because a fourth digit follows, and the
    // reader then stops at the comma.
    if (at + 3 > text.size())
        return false;
    for (size_t k = at; k < at + 3; ++k)
        if (!isDigit(text[k]))
            return false;
    return at + 3 == text.size() || !isDigit(text[at + 3]);
}

// Length of the exponent mark at `at` (one of the table's strings, or a plain E), or 0.
size_t exponentMark(std::string_view text, size_t at, const Symbols& s)
{
    for (const std::string* e : {&s.ePlus, &s.eMinus, &s.eMinusPlus})
        if (startsWith(text, at, *e))
            return e->size();
    return at < text.size() && (text[at] == 'E' || text[at] == 'e') ? 1 : 0;
}

// Copies the number into plain C notation, has from_chars convert it, then applies percent and
// sign. The first problem found sets the status and later checks leave it alone, so a specific
// code such as fExtraDecimal is not replaced by fSpuriousChars.
ReadResult readFreeForm(std::string_view text, const Symbols& s)
{
    ReadResult r;
    // The sign is kept out of this string because from_chars does not accept a leading plus.
    // "-1,234.5" becomes "1234.5" with negative set.
    std::string plain;  // the number in C form for from_chars
    size_t i = 0, n = text.size();
    auto skipSpaces = [&] {
        // Without the cast, byte 0xCA would compare as a negative number where char is signed and
        // never match.
        while (i < n && (text[i] == ' ' || text[i] == '\t' || UInt8(text[i]) == 0xCA))
            ++i;
    };
    skipSpaces();
    bool negative = false;
    if (i < n && text[i] == s.minus) {
        negative = true;
        ++i;
    } else if (i < n && s.plus && text[i] == s.plus) {
        ++i;
    }
    bool digits = false, decimal = false, percent = false;
    while (i < n) {
        char c = text[i];
        if (isDigit(c)) {
            plain += c;
            digits = true;
        } else if (c == s.decimal) {
            // "1.2.3" stops here with 1.2 as its value.
            if (decimal) {
                r.status = fExtraDecimal;
                break;
            }
            decimal = true;
            plain += '.';
        } else if (c == s.thousands && s.thousands && !decimal && digits && groupFollows(text, i + 1)) {
            // a separator between groups of three digits of the integer part
        } else {
            break;
        }
        ++i;
    }
    if (r.status == fFormatOK && digits && i < n) {
        size_t len = exponentMark(text, i, s);
        if (len) {
            // The mark may carry the sign ("E-"); a bare "E" may be followed by one.
            std::string_view mark = text.substr(i, len);
            // With the mark "E-", the text "2E-3" has its sign inside the mark; with a bare "E"
            // the sign is taken from the next character. Both give "2e-3".
            bool markSigned = mark.find_first_of(std::string{'+', '-', s.minus}) != std::string_view::npos;
            bool negativeExp = mark.find('-') != std::string_view::npos ||
                               mark.find(s.minus) != std::string_view::npos;
            size_t j = i + len;
            if (!markSigned && j < n && (text[j] == '-' || text[j] == s.minus)) {
                negativeExp = true;
                ++j;
            } else if (!markSigned && j < n && (text[j] == '+' || (s.plus && text[j] == s.plus))) {
                ++j;
            }
            size_t start = j;
            while (j < n && isDigit(text[j]))
                ++j;
            // i moves past the mark only when exponent digits follow. For "5E" it stays on the E,
            // so the result is 5 with fSpuriousChars.
            if (j > start) {
                plain += negativeExp ? "e-" : "e";
                plain += text.substr(start, j - start);
                i = j;
                // "1E2E3" gives 100 with fExtraExp.
                if (i < n && exponentMark(text, i, s))
                    r.status = fExtraExp;
            }
        }
    }
    if (r.status == fFormatOK && i < n && s.percent && text[i] == s.percent) {
        percent = true;
        ++i;
        if (i < n && text[i] == s.percent)
            r.status = fExtraPercent;
    }
    if (r.status == fFormatOK)
        skipSpaces();
    // A lone sign, decimal point or blank text ends here. This overrides any earlier status, since
    // no value exists to go with it.
    if (!digits) {
        r.value = 0;
        r.status = fFormStrIsNAN;
        return r;
    }
    long double v = 0;
    auto [end, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), v);
    if (ec == std::errc::result_out_of_range) {
        // from_chars leaves v alone: overflow is infinite, underflow is zero.
        size_t e = plain.find('e');
        // plain[e + 1] is in range because an 'e' is added only together with at least one digit.
        bool tiny = e != std::string::npos && plain[e + 1] == '-';
        v = tiny ? 0.0L : HUGE_VALL;
        if (r.status == fFormatOK)
            r.status = fFormatOverflow;
    }
    (void)end;
    // "50%" is read as 0.5. formatPart multiplies by 100 for a percent item, so the two directions
    // match.
    if (percent)
        v /= 100;
    r.value = negative ? -v : v;
    if (r.status == fFormatOK && i < n)
        r.status = fSpuriousChars;
    return r;
}

// Removes the part's literal characters from the text, in order; false when one is missing.
bool stripLiterals(std::string_view text, const Part& part, std::string& rest, bool& sawMinus,
                   const Symbols& s)
{
    rest.assign(text);
    sawMinus = false;
    size_t from = 0;
    for (size_t k = 0; k < part.size(); ++k) {
        if (part[k] != kLiteral)
            continue;
        char c = part[++k];
        // The search starts where the last literal was removed, which enforces their order but
        // allows digits between them: "(5)" with the part "L(0L)" leaves "5".
        size_t at = rest.find(c, from);
        if (at == std::string::npos)
            return false;
        if (c == s.minus)
            sawMinus = true;
        rest.erase(at, 1);
        from = at;
    }
    return true;
}

// Tries the parts until one has all its literals in the text and leaves a number. With
// "0.00;(0.00)", the text "(5.25)" matches the second part and gives -5.25, while "5.25" lacks the
// bracket and goes on to the first.
ReadResult readFormatted(std::string_view text, const std::vector<Part>& parts, const Symbols& s)
{
    if (parts.empty())
        return readFreeForm(text, s);
    // The negative part first: its literals (a minus sign, brackets) tell it apart.
    for (size_t k : {size_t(1), size_t(0), size_t(2)}) {
        if (k >= parts.size())
            continue;
        std::string rest;
        bool sawMinus = false;
        if (!stripLiterals(text, parts[k], rest, sawMinus, s))
            continue;
        ReadResult r = readFreeForm(rest, s);
        if (r.status == fFormStrIsNAN && k != 2)
            continue;
        // A value that is already negative keeps its sign, so it is not flipped back to positive.
        if (k == 1 && r.value > 0)
            r.value = -r.value;  // the negative part's text makes the number negative
        if (k == 2 && r.status == fFormStrIsNAN)
            r = ReadResult{0, fFormatOK};  // the zero part may be text alone
        return r;
    }
    // No part fitted, so the text is read as a plain number. A clean read is still reported as
    // fMissingLiteral, and any other status is passed on.
    ReadResult r = readFreeForm(text, s);
    if (r.status == fFormatOK)
        r.status = fMissingLiteral;
    return r;
}

// --- writing numbers ------------------------------------------------------------------------

std::string localise(std::string_view plain, const Symbols& s)
{
    // std::to_chars writes '.' and '-' whatever the table says, so only these two characters need
    // replacing.
    std::string out;
    for (char c : plain) {
        if (c == '.')
            out += s.decimal;
        else if (c == '-')
            out += s.minus;
        else
            out += c;
    }
    return out;
}

// Picks the table's string by the sign of e, falls back to "E", and pads the digits with zeros.
// For 5 with alwaysSign, two digits and the string "E+", the result is "E+05".
std::string exponentText(int e, const Symbols& s, bool alwaysSign, size_t minDigits)
{
    std::string digits = std::to_string(e < 0 ? -e : e);
    while (digits.size() < minDigits)
        digits.insert(digits.begin(), '0');
    const std::string& mark = e < 0 ? (s.eMinus.empty() ? s.eMinusPlus : s.eMinus)
                                    : (alwaysSign ? s.ePlus : s.eMinusPlus);
    std::string text = mark.empty() ? std::string("E") : mark;
    // The table's strings carry the sign ("E+", "E-"); a bare "E" gets it written.
    bool hasSign = text.find('+') != std::string::npos || text.find('-') != std::string::npos ||
                   text.find(s.minus) != std::string::npos;
    if (!hasSign && e < 0)
        text += s.minus;
    else if (!hasSign && alwaysSign)
        text += s.plus ? s.plus : '+';
    return text + digits;
}

std::string freeFormText(long double v, const Symbols& s)
{
    char buffer[128];
    std::to_chars_result r;
    long double magnitude = std::fabs(v);
    // These limits keep fixed notation short enough for the buffer; 1e300 would need 301 digits.
    bool fixed = v == 0 || (magnitude >= 1e-4L && magnitude < 1e15L);
    auto format = fixed ? std::chars_format::fixed : std::chars_format::scientific;
    // A value that came from a double reads best with a double's shortest digits.
    double d = double(v);
    if ((long double)d == v)
        r = std::to_chars(buffer, buffer + sizeof buffer, d, format);
    else
        r = std::to_chars(buffer, buffer + sizeof buffer, v, format);
    std::string plain(buffer, r.ptr);
    size_t e = plain.find('e');
    if (e == std::string::npos)
        return localise(plain, s);
    // For 1.5e20 the text is "1.5e+20": stoi accepts the plus and gives 20, and exponentText then
    // writes the exponent in the table's style.
    int exp = std::stoi(plain.substr(e + 1));
    return localise(plain.substr(0, e), s) + exponentText(exp, s, true, 1);
}

// What formatPart needs to know about a part before writing it. Each kinds string holds the
// placeholder codes of its section from left to right, and its length is the matching places
// count.
struct Layout {
    size_t intPlaces = 0, fracPlaces = 0, expPlaces = 0;
    std::string intKinds, fracKinds, expKinds;
    bool grouping = false, percent = false, decimal = false, exponent = false, expAlwaysSign = false;
};

// For "#,##0.00" this gives intKinds "###0", fracKinds "00" and grouping on. Only the presence of
// a thousands item is recorded, not its position.
Layout analyse(const Part& part)
{
    Layout l;
    int section = 0;  // 0 integer, 1 fraction, 2 exponent
    for (size_t k = 0; k < part.size(); ++k) {
        char item = part[k];
        switch (item) {
        case kLiteral:
            // Steps over the literal's character, which could otherwise be counted as a
            // placeholder.
            ++k;
            break;
        case kZeroDigit:
        case kNonLeaderDigit:
        case kLeaderDigit:
            (section == 0 ? l.intKinds : section == 1 ? l.fracKinds : l.expKinds) += item;
            break;
        case kDecimal:
            l.decimal = true;
            section = 1;
            break;
        case kThousands:
            l.grouping = true;
            break;
        case kPercent:
            l.percent = true;
            break;
        case kExpPlus:
        case kExpMinus:
            l.exponent = true;
            l.expAlwaysSign = item == kExpPlus;
            section = 2;
            break;
        }
    }
    l.intPlaces = l.intKinds.size();
    l.fracPlaces = l.fracKinds.size();
    l.expPlaces = l.expKinds.size();
    return l;
}

std::string fixedDigits(long double v, size_t decimals)
{
    // Sized for the widest long double formats, whose largest values have 4933 integer digits,
    // plus the decimals a part can ask for.
    char buffer[6000];
    auto r = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, int(decimals));
    if (r.ec != std::errc())
        return "0";
    return std::string(buffer, r.ptr);
}

// Writes v, which must not be negative: callers pass the magnitude and ask for a minus through
// addMinus, or leave the sign to the part's literals. The digits are worked out first, then the
// part is walked once to place them among its literals.
std::string formatPart(long double v, const Part& part, const Symbols& s, bool addMinus)
{
    Layout l = analyse(part);
    if (l.percent)
        v *= 100;
    int exp = 0;
    // Zero is left out because its logarithm is not finite; its exponent stays 0.
    if (l.exponent && v != 0) {
        int places = int(l.intPlaces ? l.intPlaces : 1);
        // Scales so that the integer places are filled: 1234 gives exponent 3 and 1.234 with one
        // place, or exponent 1 and 123.4 with three.
        exp = int(std::floor(std::log10(v))) - (places - 1);
        long double mantissa = v / std::pow(10.0L, exp);
        // Rounding may carry into one more integer digit: 9.99 -> 10.0.
        std::string m = fixedDigits(mantissa, l.fracPlaces);
        if (m.find('.') != std::string::npos ? m.find('.') > size_t(places) : m.size() > size_t(places)) {
            // With "0.0E+0", 9.99 rounds to "10.0", two integer digits for one place. Raising the
            // exponent to 1 makes the mantissa 0.999, which is written as 1.0.
            ++exp;
            mantissa = v / std::pow(10.0L, exp);
        }
        v = mantissa;
    }
    std::string digits = fixedDigits(v, l.fracPlaces);
    size_t point = digits.find('.');
    std::string intDigits = digits.substr(0, point);
    std::string fracDigits = point == std::string::npos ? "" : digits.substr(point + 1);
    if (intDigits == "0" && l.intKinds.find(kZeroDigit) == std::string::npos)
        intDigits.clear();  // "#.##" writes .5, not 0.5

    // Integer section: digits right-aligned on the placeholders; extra digits lead.
    std::string intText;
    {
        std::string padded = intDigits;
        std::string leaders;
        for (size_t k = intDigits.size(); k < l.intPlaces; ++k) {
            // Placeholders are matched from the right. For 7 with "^^00", the second '0' place
            // adds a zero and the two '^' places add leaders before "07". A '#' place adds
            // nothing.
            char kind = l.intKinds[l.intPlaces - 1 - k];
            if (kind == kZeroDigit)
                padded.insert(padded.begin(), '0');
            else if (kind == kLeaderDigit)
                leaders += s.leader ? s.leader : ' ';
        }
        if (l.grouping && s.thousands) {
            std::string grouped;
            for (size_t k = 0; k < padded.size(); ++k) {
                // Counts from the right end: in "1234567" six digits remain at k = 1 and three at
                // k = 4, giving "1,234,567". Padding zeros are grouped too, so 7 with "0,000"
                // becomes "0,007", while leaders are added afterwards and are not.
                if (k && (padded.size() - k) % 3 == 0)
                    grouped += s.thousands;
                grouped += padded[k];
            }
            padded = grouped;
        }
        intText = leaders + padded;
    }
    // Fraction: trailing zeros on '#' places are dropped, on '^' places become leaders.
    std::string fracText = fracDigits;
    // fracText has one character per fraction place, so k indexes both strings. For 2.5 with
    // "0.0##" the digits "500" lose two zeros and the loop stops at the 5.
    for (size_t k = fracText.size(); k-- > 0;) {
        if (fracText[k] != '0' || l.fracKinds[k] == kZeroDigit)
            break;
        if (l.fracKinds[k] == kLeaderDigit)
            fracText[k] = s.leader ? s.leader : ' ';
        else
            fracText.erase(k);
    }

    std::string out;
    if (addMinus)
        out += s.minus;
    bool intDone = false;
    for (size_t k = 0; k < part.size(); ++k) {
        char item = part[k];
        if (item == kLiteral) {
            out += part[++k];
        } else if (item == kZeroDigit || item == kNonLeaderDigit || item == kLeaderDigit) {
            // The whole integer section is written at its first placeholder.
            if (!intDone) {
                out += intText;
                intDone = true;
            }
        } else if (item == kDecimal) {
            // A part may have no integer placeholder. The integer digits then go just before the
            // point, so 12.5 with ".00" gives "12.50".
            if (!intDone) {
                out += intText;
                intDone = true;
            }
            // The point is written only if fraction digits remain: 3 with "0.##" comes out as "3".
            if (!fracText.empty())
                out += s.decimal;
            out += fracText;
            // fraction placeholders after the point are already written
            while (k + 1 < part.size() &&
                   (part[k + 1] == kZeroDigit || part[k + 1] == kNonLeaderDigit || part[k + 1] == kLeaderDigit))
                ++k;
        } else if (item == kPercent) {
            out += s.percent;
        } else if (item == kExpPlus || item == kExpMinus) {
            if (!intDone) {
                out += intText;
                intDone = true;
            }
            // Only '0' places force digits: "E+00" writes at least two, while an exponent with no
            // '0' place writes at least one.
            size_t minDigits = 0;
            for (char kind : l.expKinds)
                minDigits += kind == kZeroDigit;
            out += exponentText(exp, s, l.expAlwaysSign, minDigits ? minDigits : 1);
            while (k + 1 < part.size() &&
                   (part[k + 1] == kZeroDigit || part[k + 1] == kNonLeaderDigit || part[k + 1] == kLeaderDigit))
                ++k;
        }
    }
    return out;
}

std::string formatNumber(long double v, const std::vector<Part>& parts, const Symbols& s,
                         FormatStatus& status)
{
    status = fFormatOK;
    // NaN and infinity are dealt with first, since the digit and logarithm steps below need a
    // finite number. They still produce text, along with a status other than fFormatOK.
    if (std::isnan(v)) {
        status = fFormStrIsNAN;
        return "NAN";
    }
    if (std::isinf(v)) {
        status = fFormatOverflow;
        return v < 0 ? std::string(1, s.minus) + "INF" : "INF";
    }
    if (parts.empty())
        return freeFormText(v, s);
    // The negative part brings its own sign as a literal, so no minus is added. A one-part format
    // gets the minus at the end of this function.
    if (v < 0 && parts.size() >= 2)
        return formatPart(-v, parts[1], s, false);
    if (parts.size() == 3) {
        // The zero part when the number shows as zero in the positive part's decimals.
        Layout l = analyse(parts[0]);
        // With "0.00;-0.00;'zero'", 0.004 would show as "0.00", which has no digit from 1 to 9, so
        // the result is "zero". Exponent formats are left out because they scale small values up.
        std::string shown = fixedDigits(std::fabs(l.percent ? v * 100 : v), l.fracPlaces);
        if (shown.find_first_of("123456789") == std::string::npos && !l.exponent)
            return formatPart(0, parts[2], s, false);
    }
    return formatPart(std::fabs(v), parts[0], s, v < 0);
}

}  // namespace

// The significand includes its integer bit, so the value is mant times 2 to the power e - 16383 -
// 63. For 1.0, e is 16383 and mant is 2^63. A zero exponent field uses the scale of exponent 1, as
// denormals require. Null gives 0.
long double x80told(const extended80* x)
{
    if (!x)
        return 0;
    bool negative = x->exp & 0x8000;
    int e = x->exp & 0x7FFF;
    UInt64 mant = (UInt64(x->man[0]) << 48) | (UInt64(x->man[1]) << 32) | (UInt64(x->man[2]) << 16) |
                  UInt64(x->man[3]);
    long double v;
    // The shift drops the integer bit: no bits left means infinity, otherwise NaN.
    if (e == 0x7FFF)
        v = (mant << 1) == 0 ? HUGE_VALL : NAN;
    else
        v = std::ldexp((long double)mant, (e ? e : 1) - 16383 - 63);
    return negative ? -v : v;
}

// The inverse of x80told. If either pointer is null, nothing is written.
void ldtox80(const long double* x, extended80* x80)
{
    if (!x || !x80)
        return;
    long double v = *x;
    // signbit sees the sign of negative zero, which a comparison with 0 would miss.
    UInt16 sign = std::signbit(v) ? 0x8000 : 0;
    UInt64 mant = 0;
    int biased = 0;
    if (std::isnan(v)) {
        biased = 0x7FFF;
        mant = 0xC000000000000000ull;
    } else if (std::isinf(v)) {
        biased = 0x7FFF;
        mant = 0x8000000000000000ull;
    } else if (v != 0) {
        int e = 0;
        long double m = std::frexp(std::fabs(v), &e);  // [0.5, 1)
        // m is at least 0.5 and below 1, so the product is at least 2^63 and below 2^64: it fits
        // in 64 bits with the integer bit set. For 1.0, m is 0.5 and e is 1, giving 2^63 and a
        // biased exponent of 16383.
        mant = UInt64(std::ldexp(m, 64));
        biased = e - 1 + 16383;
        if (biased <= 0) {
            int shift = 1 - biased;
            // Values below the normal range are shifted into denormal form. Shifting a 64-bit
            // value by 64 or more is undefined, hence the test.
            mant = shift >= 64 ? 0 : mant >> shift;
            biased = 0;
        }
    }
    x80->exp = UInt16(sign | UInt16(biased));
    for (int k = 0; k < 4; ++k)
        x80->man[k] = UInt16(mant >> (48 - 16 * k));
}

// Writes outString only on success or for an empty format; after any other status the caller's
// record is unchanged.
FormatStatus StringToFormatRec(ConstStr255Param inString, const NumberParts* partsTable,
                               NumFormatString* outString)
{
    if (!outString)
        return fBadPartsTable;
    Symbols s;
    if (!readSymbols(partsTable, s))
        return fBadPartsTable;
    std::string_view text = PascalView(inString);
    std::vector<Part> parts;
    if (text.empty()) {
        // The record is filled and ready for use even though the status returned is not fFormatOK.
        encode(parts, *outString);  // the free-form record
        return fEmptyFormatString;
    }
    FormatStatus status = parseFormat(text, s, parts);
    if (status != fFormatOK)
        return status;
    if (!encode(parts, *outString))
        return fFormatOverflow;
    return fFormatOK;
}

FormatStatus StringToLongDouble(ConstStr255Param source, const NumFormatString& format,
                                const NumberParts& partsTable, long double* value)
{
    Symbols s;
    if (!readSymbols(&partsTable, s))
        return fBadPartsTable;
    std::vector<Part> parts;
    if (!decode(&format, parts))
        return fOutOfSynch;
    ReadResult r = readFormatted(PascalView(source), parts, s);
    // Stored whatever the reading status, so a best guess reaches the caller. The two early
    // returns above leave *value alone.
    if (value)
        *value = r.value;
    return r.status;
}

FormatStatus LongDoubleToString(long double value, const NumFormatString& format,
                                const NumberParts& partsTable, Str255 outString)
{
    if (!outString)
        return fFormatOverflow;
    // Makes the output a valid empty string should the table or the record be rejected below.
    outString[0] = 0;
    Symbols s;
    if (!readSymbols(&partsTable, s))
        return fBadPartsTable;
    std::vector<Part> parts;
    if (!decode(&format, parts))
        return fOutOfSynch;
    FormatStatus status = fFormatOK;
    std::string text = formatNumber(value, parts, s, status);
    // 255 is the most a Pascal length byte can hold. A status already set for NaN or infinity is
    // kept.
    if (text.size() > 255 && status == fFormatOK)
        status = fFormatOverflow;
    SetPascalString(outString, 255, text);
    return status;
}

FormatStatus StringToExtended(ConstStr255Param source, const NumFormatString* myCanonical,
                              const NumberParts* partsTable, extended80* x)
{
    if (!myCanonical)
        return fOutOfSynch;
    if (!partsTable)
        return fBadPartsTable;
    // Starts at 0 because StringToLongDouble may return without storing a value, and x is written
    // in either case.
    long double v = 0;
    FormatStatus status = StringToLongDouble(source, *myCanonical, *partsTable, &v);
    ldtox80(&v, x);
    return status;
}

FormatStatus ExtendedToString(const extended80* x, const NumFormatString* myCanonical,
                              const NumberParts* partsTable, Str255 outString)
{
    if (!myCanonical)
        return fOutOfSynch;
    if (!partsTable)
        return fBadPartsTable;
    // A null x is written as zero, since x80told returns 0 for it.
    return LongDoubleToString(x80told(x), *myCanonical, *partsTable, outString);
}

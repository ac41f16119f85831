/*
 * Builds the value rules of the settings tables and judges texts and numbers by them. A text goes
 * through accepts() to check(), which for a number rule reads the leading number and hands it to
 * allows(), the same test a setter can apply to a number directly. A rule built by default passes
 * every value.
 */
#include "foundation/recordtable.h"

#include <algorithm>
#include <cfloat>
#include <climits>

FieldRule FieldRule::words(std::vector<std::string> words, Refusal refusal) {
    FieldRule rule;
    rule.kind_ = Kind::Words;
    rule.words_ = std::move(words);
    rule.refusal_ = refusal;
    return rule;
}

// The bounds are kept as doubles so that integer and decimal rules share low_, high_ and allows().
// Whole numbers beyond 2^53 are not all exact there.
FieldRule FieldRule::leadingInt(long long low, long long high, Refusal refusal,
                                std::vector<long long> allowed) {
    FieldRule rule;
    rule.kind_ = Kind::LeadingInt;
    rule.low_ = static_cast<double>(low);
    rule.high_ = static_cast<double>(high);
    rule.refusal_ = refusal;
    rule.allowed_ = std::move(allowed);
    return rule;
}

FieldRule FieldRule::decimal(float low, float high, Refusal refusal) {
    FieldRule rule;
    rule.kind_ = Kind::Decimal;
    rule.low_ = low;
    rule.high_ = high;
    rule.refusal_ = refusal;
    return rule;
}

bool FieldRule::allows(double number) const {
    switch (kind_) {
        case Kind::Any:
            return true;
        case Kind::Words:
            return false;
        case Kind::LeadingInt:
            // A number must pass the range and, when a list is given, also be on it: with
            // 0..115200 and a list of baud rates, 300 is in range yet refused.
            return inRange(number, low_, high_) &&
                   (allowed_.empty() ||
                    std::find(allowed_.begin(), allowed_.end(), static_cast<long long>(number)) !=
                        allowed_.end());
        case Kind::Decimal:
            return inRange(number, low_, high_);
    }
    return false;
}

FieldRule::Check FieldRule::check(const std::string& text) const {
    switch (kind_) {
        case Kind::Any:
            return Check::Ok;
        case Kind::Words:
            return std::find(words_.begin(), words_.end(), text) != words_.end() ? Check::Ok
                                                                                 : Check::Refused;
        case Kind::LeadingInt:
        case Kind::Decimal:
            break;
    }
    if (text.empty())
        return Check::Empty;
    NumberRead read = NumberRead::NotANumber;
    double number = 0;
    if (kind_ == Kind::LeadingInt) {
        long long value = 0;
        // Read with the widest limits, so that the rule's own range is tested in one place,
        // allows().
        read = readLeadingInt(text, LLONG_MIN, LLONG_MAX, value);
        number = static_cast<double>(value);
    } else {
        float value = 0;
        read = readDecimal(text, -FLT_MAX, FLT_MAX, value);
        number = value;
    }
    if (read == NumberRead::NotANumber)
        return Check::NotANumber;
    return read == NumberRead::Ok && allows(number) ? Check::Ok : Check::Refused;
}

bool FieldRule::accepts(const std::string& text) const {
    const Check result = check(text);
    if (result == Check::Ok)
        return true;
    // The Refusal only reports; the answer is false with or without one.
    if (refusal_)
        refusal_(result, text);
    return false;
}

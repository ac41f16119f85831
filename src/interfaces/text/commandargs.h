#pragma once

#include <initializer_list>
#include <string>

// The argument text of an audio command and the few ways its handler reads it: a word found
// anywhere in it (case-sensitive), the trimmed text compared whole, the value attached to a
// key (what follows the key's first occurrence, up to the next blank) and such a value read
// as a number. The keys and words themselves are each handler's.
//
// A value that holds a control character is never a number: the value text a user typed is
// stored and announced to every other connection as written, and "-10\r..." must not reach
// them as a line of its own. A value that reads as NaN or an infinity is a number out of
// every range.
class CommandArgs {
public:
    enum class Number {
        Missing,    // the key is absent, or a blank follows it directly
        Invalid,    // not a number
        NotFinite,  // reads as NaN or an infinity
        Valid,
    };

    explicit CommandArgs(const std::string& text);

    // As received, leading blank included.
    const std::string& text() const { return received; }
    const std::string& trimmed() const { return trim; }

    bool has(const char* word) const;
    // The trimmed text is exactly the word.
    bool is(const char* word) const;
    // The first of the words, in the order given, that occurs anywhere; -1 for none.
    int firstOf(std::initializer_list<const char*> words) const;
    std::string value(const char* key) const;

    // The key's value read as a whole number (leading blanks and a sign allowed, text after
    // the digits ignored) or as a decimal number, which `number` takes unless it is Invalid.
    Number whole(const char* key, int& number) const;
    Number decimal(const char* key, float& number) const;

    // The trimmed text split at its first blank: the head, and the rest trimmed (empty when
    // there is no blank).
    void split(std::string& head, std::string& rest) const;
    // The trimmed text without the word that begins at the key's first occurrence (up to the
    // next blank), trimmed again.
    CommandArgs without(const char* key) const;

    // The same readings of a text of the handler's own.
    static Number readWhole(const std::string& text, int& number);
    static Number readDecimal(const std::string& text, float& number);

private:
    std::string received;
    std::string trim;
};

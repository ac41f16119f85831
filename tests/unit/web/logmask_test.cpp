#include "interfaces/web/logmask.h"

#include <string>

#include <gtest/gtest.h>

namespace {

TEST(MaskSecrets, MasksEveryPasswordAndTokenValueWhateverTheText) {
    struct Case {
        const char* text;
        const char* masked;
    };
    const Case cases[] = {
        {R"({"type":"login","username":"admin","password":"vorpa"})",
         R"({"type":"login","username":"admin","password":"***"})"},
        {R"({"old_password":"a","password":"b","token":"c","num":1})",
         R"({"old_password":"***","password":"***","token":"***","num":1})"},
        // Keys in any letter case, as the dispatcher reads them.
        {R"({"PassWord":"a","TOKEN":"b"})", R"({"PassWord":"***","TOKEN":"***"})"},
        // A key written with escapes is the same key.
        {R"({"pass\u0077ord":"a","\u0074oken":"b"})",
         R"({"pass\u0077ord":"***","\u0074oken":"***"})"},
        // Quotes and backslashes inside the value do not end it early.
        {R"({"password":"a\"b\\","num":2})", R"({"password":"***","num":2})"},
        // The indented form of a printed object.
        {"{\n\t\"password\":\t\"a\",\n\t\"num\":\t1\n}",
         "{\n\t\"password\":\t\"***\",\n\t\"num\":\t1\n}"},
        // Values of any kind.
        {R"({"password":12345,"token":null})", R"({"password":"***","token":"***"})"},
        {R"({"password":{"x":"}","y":[1]},"num":1})", R"({"password":"***","num":1})"},
        {R"({"token":["a","b"]})", R"({"token":"***"})"},
        // Malformed texts: unterminated values, bare keys, other separators.
        {R"({"password":"never closed)", R"({"password":"***")"},
        {R"(not json "token": "abc)", R"(not json "token": "***")"},
        {"{password: secret, token=abc}", R"({password: "***", token="***"})"},
        {R"({"password")", R"({"password")"},
        // Not secrets: other keys that contain the words, and the words as values.
        {R"({"passwords":"a","my_token":"b","type":"password"})",
         R"({"passwords":"a","my_token":"b","type":"password"})"},
        {R"({"type":"token","token_type":"x"})", R"({"type":"token","token_type":"x"})"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.masked, maskSecrets(c.text)) << c.text;
}

}  // namespace

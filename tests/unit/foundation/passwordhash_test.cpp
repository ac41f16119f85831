/*
 * Hashes passwords and checks that only the right one verifies, and only against a stored text of
 * the expected form.
 */
#include "foundation/passwordhash.h"

#include <gtest/gtest.h>

namespace {

TEST(PasswordHash, HashesWithAFreshSaltAndVerifies) {
    const std::string first = hashPassword("vorpa");
    const std::string second = hashPassword("vorpa");
    // $6$ is the crypt prefix of SHA-512; rfind from 0 looks at the start alone.
    ASSERT_EQ(0u, first.rfind("$6$", 0));
    // The salts differ, so two hashes of one password cannot be compared as text; verifyPassword
    // has to be used.
    EXPECT_NE(first, second);
    EXPECT_EQ(std::string::npos, first.find("vorpa"));
    EXPECT_TRUE(verifyPassword("vorpa", first));
    EXPECT_TRUE(verifyPassword("vorpa", second));
}

TEST(PasswordHash, RefusesWrongPasswordsAndForeignForms) {
    const std::string stored = hashPassword("it's; $(x)");
    struct Case {
        const char* password;
        std::string stored;
    } cases[] = {
        {"it's; $(x) ", stored}, {"", stored},     {"vorpa", "vorpa"}, {"vorpa", ""},
        {"vorpa", "$1$abc$def"}, {"vorpa", "$6$"},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(verifyPassword(c.password, c.stored)) << c.password;
    EXPECT_TRUE(verifyPassword("it's; $(x)", stored));
}

}  // namespace

/*
 * Exercises the store of login tokens and the rule for user names. issue hands out a token with an
 * access level, access looks it up by its text, and grant returns an object that a page can hold
 * and that follows the token's later fate. The store is one instance shared by the tests, so
 * tokens outlive a test and each token test calls revokeAllBut before it issues its own.
 */
#include "interfaces/web/webtokens.h"

#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "interfaces/web/constants.h"
#include "interfaces/web/webaccount.h"

namespace {

using Access = WebTokens::Access;

TEST(WebTokens, EachLoginGetsAFreshTokenThatRevokesAlone) {
    WebTokens& tokens = WebTokens::getInstance();
    tokens.revokeAllBut("");
    const std::string first = tokens.issue(Access::Full);
    const std::string second = tokens.issue(Access::Full);
    const std::string factory = tokens.issue(Access::Account);
    for (const std::string& token : {first, second, factory})
        EXPECT_TRUE(std::regex_match(token, std::regex("[0-9a-f]{32}"))) << token;
    EXPECT_NE(first, second);
    EXPECT_EQ(Access::Account, tokens.access(factory));
    EXPECT_EQ(Access::None, tokens.access(""));
    // Only the whole text matches: a token one digit short or one digit long gives no access.
    EXPECT_EQ(Access::None, tokens.access(first.substr(0, 31)));
    EXPECT_EQ(Access::None, tokens.access(first + "0"));

    tokens.revoke(first);
    EXPECT_EQ(Access::None, tokens.access(first));
    EXPECT_EQ(Access::Full, tokens.access(second));
    EXPECT_TRUE(tokens.anyFull());

    tokens.revokeAllBut(factory);
    EXPECT_EQ(Access::None, tokens.access(second));
    EXPECT_EQ(Access::Account, tokens.access(factory));
    // The factory token is still valid here, but its level is Account, which anyFull does not
    // count.
    EXPECT_FALSE(tokens.anyFull());
    // A text that matches no token spares none, so this revokes the last one too.
    tokens.revokeAllBut("unknown");
    EXPECT_EQ(Access::None, tokens.access(factory));
}

TEST(WebTokens, TheOldestGoesBeyondTheBound) {
    WebTokens& tokens = WebTokens::getInstance();
    tokens.revokeAllBut("");
    std::vector<std::string> issued;
    // The loop issues kWebTokensMax + 1 tokens, one more than the store keeps. The first is
    // dropped to make room, and the second is then the oldest survivor.
    for (size_t i = 0; i <= kWebTokensMax; ++i)
        issued.push_back(tokens.issue(Access::Full));
    EXPECT_EQ(Access::None, tokens.access(issued.front()));
    EXPECT_EQ(Access::Full, tokens.access(issued[1]));
    EXPECT_EQ(Access::Full, tokens.access(issued.back()));
    tokens.revokeAllBut("");
}

TEST(WebTokens, AGrantAPageHoldsEndsWithItsToken) {
    WebTokens& tokens = WebTokens::getInstance();
    tokens.revokeAllBut("");
    EXPECT_EQ(nullptr, tokens.grant(""));
    EXPECT_EQ(nullptr, tokens.grant("0123456789abcdef0123456789abcdef"));
    const std::string oldest = tokens.issue(Access::Full);
    const std::string kept = tokens.issue(Access::Account);
    const std::string revoked = tokens.issue(Access::Full);
    const std::string others = tokens.issue(Access::Full);
    // The grants are taken while all four tokens are valid. Each is asked again later without a
    // new lookup, which shows that revoking reaches pages that already hold one.
    const WebTokens::GrantPtr held[] = {tokens.grant(oldest), tokens.grant(kept),
                                        tokens.grant(revoked), tokens.grant(others)};
    EXPECT_EQ(kept, held[1]->token());
    EXPECT_EQ(Access::Account, held[1]->access());

    tokens.revoke(revoked);
    EXPECT_EQ(Access::None, held[2]->access());
    EXPECT_EQ(Access::Full, held[3]->access());
    tokens.revokeAllBut(kept);
    EXPECT_EQ(Access::None, held[3]->access());
    EXPECT_EQ(Access::Account, held[1]->access());
    EXPECT_EQ(Access::None, held[0]->access());

    // The oldest goes beyond the bound.
    for (size_t i = 1; i < kWebTokensMax; ++i)
        tokens.issue(Access::Full);
    // Only the kept token survived revokeAllBut, so the loop's kWebTokensMax - 1 tokens fill the
    // store exactly and it is still valid. The next issue pushes it out as the oldest, although it
    // was never revoked by name.
    EXPECT_EQ(Access::Account, held[1]->access());
    tokens.issue(Access::Full);
    EXPECT_EQ(Access::None, held[1]->access());
    EXPECT_EQ(nullptr, tokens.grant(kept));
    tokens.revokeAllBut("");
}

TEST(WebAccount, UserNamesThatMayBecomeASystemAccount) {
    struct Case {
        const char* name;
        bool accepted;
    };
    // The longest accepted name has 32 characters, and the one with 33 is refused. A dash is fine
    // inside a name but not in front, where a command would read it as an option; a colon
    // separates the fields of the system's account file.
    const Case cases[] = {
        {"admin", true},
        {"Op_1.x-y", true},
        {"a", true},
        {"abcdefghijklmnopqrstuvwxyz012345", true},
        {"abcdefghijklmnopqrstuvwxyz0123456", false},
        {"", false},
        {"-rf", false},
        {"a b", false},
        {"x\nMatch", false},
        {"x:y", false},
        {"x'y", false},
        {"caf\xc3\xa9", false},
        {"a/b", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.accepted, isAcceptableUserName(c.name)) << c.name;
}

}  // namespace

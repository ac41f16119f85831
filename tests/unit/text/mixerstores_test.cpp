// The mixer commands' stores: every form that changes crosspoints stores them in one
// transaction, and a store the database refuses changes nothing and is answered as refused.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "commandtest.h"
#include "interfaces/web/wshandle.h"

namespace {

using hubfakes::Calls;
using MixerStores = commandtest::CommandTest;

TEST_F(MixerStores, EachMixerFormIsOneStoreOrChangesNothing) {
    const struct {
        const char* line;
        // The rows the database refuses to update: the last part of what the line changes.
        const char* refusing;
        const char* reply;
    } cases[] = {
        // In order: each changes what the ones before it left.
        {"MIXER O2 I3 gain-12", "1", "MixerGain O2 I3 -12\r\n"},
        {"MIXER O2 I3 unmute", "1", "MixerMute O2 I3 0\r\n"},
        {"MIXER O2 I3 gain-6 mute", "NEW.mute_in3 <> OLD.mute_in3",
         "MixerGain O2 I3 -6\r\nMixerMute O2 I3 1\r\n"},
        {"MixerMute O4 I1 0", "1", "MixerMute O4 I1 0\r\n"},
        // Outputs 3 and 4 are the second pair.
        {"MIXER def", "NEW.id = 3", "MIXER def\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const std::vector<MixerSetting> records = hub.faces().mixer.GetMixerSettings();
        const settingsdb::Rows stored = settingsdb::dump();
        ASSERT_EQ("", settingsdb::exec(std::string("CREATE TRIGGER refuse BEFORE UPDATE ON "
                                                   "mixersetting WHEN ") +
                                       c.refusing + " BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
        calls.clear();
        asker.type(c.line);
        const std::string line = c.line;
        EXPECT_EQ("Invalid Command:" + line.substr(line.find(' ')) + "\r\n", asker.take());
        EXPECT_EQ("", other.take());
        EXPECT_TRUE(WSHandle::getInstance().TakeBroadcastMessages().empty());
        EXPECT_EQ(Calls{}, calls);
        const std::vector<MixerSetting> after = hub.faces().mixer.GetMixerSettings();
        for (size_t k = 0; k < records.size(); ++k) {
            EXPECT_EQ(records[k].gain_in, after.at(k).gain_in) << "mixer output " << k;
            EXPECT_EQ(records[k].mute_in, after.at(k).mute_in) << "mixer output " << k;
        }
        ASSERT_EQ("", settingsdb::exec("DROP TRIGGER refuse;"));
        EXPECT_EQ(stored, settingsdb::dump());

        ASSERT_EQ("", settingsdb::exec("PRAGMA wal_checkpoint(TRUNCATE);"));
        asker.type(c.line);
        EXPECT_EQ(c.reply, asker.take());
        EXPECT_EQ(c.reply, other.take());
        EXPECT_EQ(1u, WSHandle::getInstance().TakeBroadcastMessages().size());
        EXPECT_EQ(1, settingsdb::committedTransactions());
        EXPECT_NE(stored, settingsdb::dump());
    }
}

}  // namespace

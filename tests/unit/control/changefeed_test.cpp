// The change feed: each commit publishes its fields once with their texts before and after,
// and an ask gathers the commits made inside it into one item.
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "control/ask.h"
#include "control/changefeed.h"
#include "control/mixersettings.h"
#include "foundation/settingtables.h"
#include "hubfakes.h"

namespace {

using hubfakes::HubTest;

// What the feed published, while the test runs.
class FeedRecorder : public FeedRenderer {
public:
    // The feed is shared by the whole program and is given this object's address, so the
    // destructor has to take it back before the object goes. Only what is published between the
    // two is recorded.
    FeedRecorder() { ChangeFeed::settings().connect(this); }
    ~FeedRecorder() override { ChangeFeed::settings().disconnect(this); }
    // The item arrives by reference, so a copy is kept for the checks made after the call.
    void render(const FeedItem& item) override { items.push_back(item); }

    std::vector<FeedItem> items;
};

// One changed field in a flat form that can be compared. Table names are compared as texts,
// because equal names may lie at different addresses. The line is compared by address: it stands
// for the field's one entry in its table.
struct Field {
    const char* table;
    int row;
    const void* line;
    std::string before;
    std::string after;
    bool operator==(const Field& other) const {
        return std::string(table) == other.table && row == other.row && line == other.line &&
               before == other.before && after == other.after;
    }
};

// Rows and fields keep their order, so the comparisons below also check the order in which a
// commit lists them.
std::vector<Field> fieldsOf(const SettingChange& change) {
    std::vector<Field> fields;
    for (const ChangedRow& row : change.rows) {
        for (const FieldChange& field : row.fields)
            fields.push_back({row.table, row.row, field.line, field.before, field.after});
    }
    return fields;
}

// Makes each UPDATE that reaches a row of the table fail, so a setter's write is refused by the
// database itself. The trigger's name is fixed: a test has to drop it before it can store in that
// table again, and cannot call this twice without doing so.
void refuseUpdatesOf(const char* table) {
    ASSERT_EQ("", settingsdb::exec(std::string("CREATE TRIGGER refuse BEFORE UPDATE ON ") + table +
                                   " BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
}

TEST_F(HubTest, ACommitPublishesEachFieldOnceWithItsTextsBeforeAndAfter) {
    FeedRecorder feed;
    // The first mask picks the gain fields and the second the row: 0x3 is gains 0 and 1, 0x2 is
    // row 1. That makes two fields in one commit, and so one item.
    ASSERT_EQ(0, hub.faces().mixer.SetMixerGain(0x3, 0x2, -6));
    ASSERT_EQ(0, hub.faces().mixer.SetMixerGain(0x1, 0x2, -12.5f));
    // Two fields given in one call are one commit too, so the three calls make three items.
    ASSERT_EQ(0, hub.faces().network.SetSerialValues(
                     {{&SerialPortSetting::parity, "O"}, {&SerialPortSetting::baudrate, "9600"}}));

    ASSERT_EQ(3u, feed.items.size());
    const void* gain1 = &MixerSettings::gainField(0);
    const void* gain2 = &MixerSettings::gainField(1);
    const void* parity = &settingOf(&SerialPortSetting::parity);
    const void* baudrate = &settingOf(&SerialPortSetting::baudrate);
    // The text before is the one that was held, here "0", while a gain set by the call is written
    // with six decimals. The second item's text before is the first item's text after, and gain 1
    // is missing there because mask 0x1 left it alone.
    const std::vector<Field> expected[] = {
        {{"mixersetting", 1, gain1, "0", "-6.000000"},
         {"mixersetting", 1, gain2, "0", "-6.000000"}},
        {{"mixersetting", 1, gain1, "-6.000000", "-12.500000"}},
        {{"serial_port_setting", 0, parity, "N", "O"},
         {"serial_port_setting", 0, baudrate, "115200", "9600"}},
    };
    for (size_t k = 0; k < feed.items.size(); ++k) {
        SCOPED_TRACE(k);
        // A commit made outside an ask arrives as a plain SettingChange; one made inside an ask
        // would arrive as an Asked.
        const auto* change = std::get_if<SettingChange>(&feed.items[k]);
        ASSERT_NE(nullptr, change);
        EXPECT_EQ(expected[k], fieldsOf(*change));
    }
}

// The options and the static address are keys of the key/value table: their commits publish
// them as the records' fields are, and one that the database refuses changes nothing.
TEST_F(HubTest, TheKeyValueSettingsArePublishedByTheirCommit) {
    FeedRecorder feed;
    const auto& clipHold = *recordTable<ConfigSetting>().find("clip_hold_time");
    const auto& broadcast = *recordTable<ConfigSetting>().find("broadcast_enable");
    // The new value is counted from the one held, so it is sure to be a change whatever the
    // default is.
    const int held = hub.faces().network.GetConfigSetting().clip_hold_time;
    ASSERT_EQ(0, hub.faces().network.SetClipHoldTime(held + 1));
    ASSERT_EQ(0, hub.faces().network.SetBroadcastEnable(false));
    ASSERT_EQ(0, hub.faces().network.SetStaticAddress("10.0.0.5", "", "", "10.0.0.1"));

    ASSERT_EQ(3u, feed.items.size());
    const std::vector<Field> expected[] = {
        {{"config_settings", 0, &clipHold, std::to_string(held), std::to_string(held + 1)}},
        {{"config_settings", 0, &broadcast, "1", "0"}},
    };
    for (size_t k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(expected[k], fieldsOf(std::get<SettingChange>(feed.items[k])));
    }
    const std::vector<Field> address = fieldsOf(std::get<SettingChange>(feed.items[2]));
    // Four texts were given but two were empty, and those bring no field: only the address and the
    // DNS server are published.
    ASSERT_EQ(2u, address.size());
    EXPECT_EQ(&settingOf(&NetworkInfo::ipAddress), address[0].line);
    EXPECT_EQ("10.0.0.5", address[0].after);
    EXPECT_EQ(&settingOf(&NetworkInfo::dns), address[1].line);
    EXPECT_EQ("10.0.0.1", address[1].after);
    EXPECT_EQ("10.0.0.5", hub.faces().network.GetStaticAddress().ipAddress);

    // From here on the database refuses updates of this table. Both setters must report it, the
    // hub must keep its old values, and the count of items must stay at 3.
    refuseUpdatesOf("config_settings");
    EXPECT_EQ(kNotStored, hub.faces().network.SetClipHoldTime(held));
    EXPECT_EQ(kNotStored, hub.faces().network.SetStaticAddress("10.0.0.6", "255.0.0.0", "", ""));
    EXPECT_EQ(held + 1, hub.faces().network.GetConfigSetting().clip_hold_time);
    EXPECT_EQ("10.0.0.5", hub.faces().network.GetStaticAddress().ipAddress);
    // The address is held in two places, and a refused commit may reach neither of them.
    EXPECT_EQ("10.0.0.5", hub.faces().network.GetNetworkInfo().ipAddress);
    EXPECT_EQ(3u, feed.items.size());
}

TEST_F(HubTest, AnAskGathersItsCommitsAndARefusedOneIsNotStored) {
    FeedRecorder feed;
    // Index 2 is the field that mask 0x4 picks below, and mask 0x1 picks row 0, so the named line
    // and the commits speak of the same field.
    const auto& mute = MixerSettings::muteField(2);
    {
        // The ask collects commits until its block ends and is published then, as one item. That
        // is why the feed is still empty at the end of this block.
        Ask ask(ChangeFeed::settings(), Show::WhenStored);
        ask.line(mute, 0, "1");
        ASSERT_EQ(0, hub.faces().mixer.SetMixerMute(0x4, 0x1, 1));
        ASSERT_EQ(0, hub.faces().mixer.SetMixerGain(0x4, 0x1, -3));
        EXPECT_TRUE(feed.items.empty());
    }
    refuseUpdatesOf("mixersetting");
    {
        Ask ask(ChangeFeed::settings(), Show::Always);
        ask.line(mute, 0, "0");
        EXPECT_EQ(kNotStored, hub.faces().mixer.SetMixerMute(0x4, 0x1, 0));
    }
    // The trigger must go before the next two asks, whose commits have to succeed.
    ASSERT_EQ("", settingsdb::exec("DROP TRIGGER refuse;"));
    {
        // Nothing named: nothing published.
        Ask ask(ChangeFeed::settings(), Show::Always);
        // This commit does store something, mute from 1 to 0, yet leaves no item because the ask
        // named no line. It also sets up the next ask, which gives 0 again and finds nothing new
        // to store.
        ASSERT_EQ(0, hub.faces().mixer.SetMixerMute(0x4, 0x1, 0));
    }
    {
        // A commit with nothing new to store is one all the same.
        Ask ask(ChangeFeed::settings(), Show::WhenStored);
        ask.line(mute, 0, "0");
        ASSERT_EQ(0, hub.faces().mixer.SetMixerMute(0x4, 0x1, 0));
    }

    // Four asks have ended, but the one without a line published nothing.
    ASSERT_EQ(3u, feed.items.size());
    const auto& stored = std::get<Asked>(feed.items[0]);
    // Both commits of the first ask are kept as separate changes, in order: the mute first, then
    // the gain.
    ASSERT_EQ(2u, stored.changes.size());
    EXPECT_EQ((std::vector<Field>{{"mixersetting", 0, &mute, "0", "1"}}),
              fieldsOf(stored.changes[0]));
    EXPECT_FALSE(stored.notStored);
    EXPECT_TRUE(stored.shows(stored.lines[0]));

    const auto& refused = std::get<Asked>(feed.items[1]);
    EXPECT_TRUE(refused.changes.empty());
    EXPECT_TRUE(refused.notStored);
    // Even Show::Always does not show a line once the database has refused the commit.
    EXPECT_FALSE(refused.shows(refused.lines[0]));

    const auto& unchanged = std::get<Asked>(feed.items[2]);
    // There is no change to show, but the commit took place, and that is enough for
    // Show::WhenStored.
    EXPECT_TRUE(unchanged.changes.empty());
    EXPECT_TRUE(unchanged.shows(unchanged.lines[0]));
}

TEST(Asked, ShowsALineByItsRule) {
    // Only the address of this variable is used, as the mark that ties a change to the line that
    // asks about it.
    static const int field = 0;
    const SettingChange change{{{"t", 2, {{&field, "a", "b"}}}}};
    // A change whose text is the same before and after, as when a field is stored again with the
    // value it had.
    const SettingChange same{{{"t", 2, {{&field, "b", "b"}}}}};
    // given is the text the ask named and before the one the field held at that time. The last is
    // set only for Show::UnlessRefused, where it decides when no change was made: "b" given and
    // "b" held is shown, "x" given is not.
    struct Case {
        Show show;
        std::vector<SettingChange> changes;
        bool committed;
        bool notStored;
        std::string given;
        bool shown;
        std::string before = "";
    };
    // In each case with notStored set the line is hidden, whatever the rule. Show::WhenTaken needs
    // a change whose new text is the one given: the change from "a" to "b" shows for "b" but not
    // for "c". Where a change exists, its new text counts and not the one held: with "x" held and
    // "b" stored, "b" is shown and "x" is not.
    const Case cases[] = {
        {Show::WhenStored, {change}, true, false, "", true},
        {Show::WhenStored, {}, true, false, "", true},
        {Show::WhenStored, {}, false, false, "", false},
        {Show::WhenStored, {change}, true, true, "", false},
        {Show::WhenChanged, {change}, true, false, "", true},
        {Show::WhenChanged, {}, true, false, "", false},
        {Show::WhenChanged, {change}, true, true, "", false},
        {Show::Always, {}, false, false, "", true},
        {Show::Always, {}, false, true, "", false},
        {Show::WhenTaken, {change}, true, false, "b", true},
        {Show::WhenTaken, {change}, true, false, "c", false},
        {Show::WhenTaken, {}, true, false, "b", false},
        // A change is shown whatever was given (a setter may store it in other letters); a
        // field left as it was only when the text given is the one it holds.
        {Show::UnlessRefused, {change}, true, false, "B", true},
        {Show::UnlessRefused, {same}, true, false, "b", true, "x"},
        {Show::UnlessRefused, {same}, true, false, "x", false, "x"},
        {Show::UnlessRefused, {}, true, false, "b", true, "b"},
        {Show::UnlessRefused, {}, true, false, "x", false, "b"},
        {Show::UnlessRefused, {change}, true, true, "b", false},
    };
    for (const Case& c : cases) {
        // The line names row 2, the row of both changes above, so a change in the list is one of
        // this very field.
        const Asked asked{c.show,
                          {{&field, 2, c.given, Operation::None, c.before}},
                          c.changes,
                          c.committed,
                          c.notStored};
        EXPECT_EQ(c.shown, asked.shows(asked.lines[0]))
            << static_cast<int>(c.show) << " " << c.given;
    }
}

}  // namespace

// SERC and its twin CSpara: the settings of the RS-232 control port.
#include "interfaces/text/apicommand.h"

#include <chrono>
#include <vector>

#include "foundation/clock.h"
#include "foundation/logging.h"
#include "foundation/printabletext.h"
#include "foundation/settingtables.h"
#include "interfaces/text/concernshown.h"

namespace {

// After the announcement the port keeps its old settings a while, so that the lines can leave
// a serial connection at the speed its peer still listens at.
constexpr std::chrono::seconds kApplyDelay{1};

// The four items of a set, in the order they are given, checked and stored; each is announced
// by its setting's text word.
struct SerialItem {
    std::string SerialPortSetting::*field;
    const char* refused;
};

const SerialItem kSerialItems[] = {
    {&SerialPortSetting::baudrate, "Invalid Baudrate:%s\r\n"},
    {&SerialPortSetting::databits, "Invalid DataBits:%s\r\n"},
    {&SerialPortSetting::parity, "Invalid Parity:%s\r\n"},
    {&SerialPortSetting::stopbits, "Invalid StopBits:%s\r\n"},
};
constexpr size_t kItemCount = sizeof kSerialItems / sizeof kSerialItems[0];

std::vector<std::string> splitAtCommas(const std::string& text) {
    std::vector<std::string> items;
    size_t start = 0;
    for (;;) {
        const size_t comma = text.find(',', start);
        items.push_back(text.substr(start, comma - start));
        if (comma == std::string::npos)
            return items;
        start = comma + 1;
    }
}

// How a set that was taken is answered: SERC announces each item and pushes the web page's
// group; CSpara answers its asker alone, with the set in the form of its status line.
enum class SerialAnswer { Announce, Reply };

void setSerialPort(ApiCommand& command, NetworkControl& network, const std::string& args,
                   const char* name, SerialAnswer answer) {
    LOG_DEBUG("%s cmd: %s", name, LogExcerpt(args).c_str());
    if (args.empty()) {
        command.reply("Invalid value\r\n");
        return;
    }
    const std::string text = TrimWhitespace(args);
    if (text == "[sta]") {
        const SerialPortSetting serial = network.GetSerialPortSetting();
        command.reply("%s[%s,%s,%s,%s]\r\n", name, PrintableText(serial.baudrate).c_str(),
                      PrintableText(serial.databits).c_str(), PrintableText(serial.parity).c_str(),
                      PrintableText(serial.stopbits).c_str());
        return;
    }
    if (text.size() < 2 || text.front() != '[' || text.back() != ']') {
        command.reply("Invalid value\r\n");
        return;
    }
    const std::vector<std::string> items = splitAtCommas(text.substr(1, text.size() - 2));
    if (items.size() != kItemCount) {
        command.reply("Invalid format\r\n");
        return;
    }
    // Every item is checked before any is stored: a refused set changes nothing, so the port
    // cannot come up at a half-changed setting at the next start.
    for (size_t i = 0; i < kItemCount; ++i) {
        if (!NetworkControl::IsAllowedSerialValue(kSerialItems[i].field, items[i])) {
            command.reply(kSerialItems[i].refused, PrintableText(items[i]).c_str());
            return;
        }
    }
    std::vector<NetworkControl::SerialValue> values;
    for (size_t i = 0; i < kItemCount; ++i)
        values.emplace_back(kSerialItems[i].field, items[i]);
    // All four in one store; one the database refused changes nothing.
    if (network.SetSerialValues(values) != 0) {
        command.reply("Invalid value\r\n");
        return;
    }
    if (answer == SerialAnswer::Announce) {
        for (size_t i = 0; i < kItemCount; ++i) {
            const char* word = settingOf(kSerialItems[i].field).textWord;
            command.replyAndBroadcast("%s %s\r\n", word, PrintableText(items[i]).c_str());
        }
    } else {
        command.reply("%s[%s,%s,%s,%s]\r\n", name, PrintableText(items[0]).c_str(),
                      PrintableText(items[1]).c_str(), PrintableText(items[2]).c_str(),
                      PrintableText(items[3]).c_str());
    }
    Clock::sleepFor(kApplyDelay);
    network.ApplySerialPortSettings();
    if (answer == SerialAnswer::Announce)
        showConcern(Concern::SerialPort);
}

}  // namespace

void ApiCommand::ApiSercSet(const std::string& args) {
    setSerialPort(*this, faces.network, args, "SERC", SerialAnswer::Announce);
}

void ApiCommand::ApiCsParaSet(const std::string& args) {
    setSerialPort(*this, faces.network, args, "CSpara", SerialAnswer::Reply);
}

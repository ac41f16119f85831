// The Dante module's receive channels: subscribing one to a network stream, its status, its
// removal, and whether a module is inserted. The module link acts on the requests later, in
// the order asked; the answers never wait for it, but a request the link refuses is not
// answered as done.
#include "interfaces/text/apicommand.h"

#include <cctype>

#include "foundation/logging.h"
#include "foundation/printabletext.h"

namespace {

// The channel number of ConnectStatus and Disconnect, from the argument without its leading
// blanks and trailing white space: false once the asker has been told why not.
bool readChannel(ApiCommand& connection, const std::string& args, int& channel) {
    size_t first = args.find_first_not_of(' ');
    if (first == std::string::npos)
        first = args.size();
    size_t end = args.size();
    while (end > first && isspace(static_cast<unsigned char>(args[end - 1])))
        --end;
    if (end == first) {
        connection.reply("Invalid Command\r\n");
        return false;
    }
    if (!func_isInt(args.substr(first, end - first), channel)) {
        connection.reply("Invalid Command:%s\r\n", PrintableText(args).c_str());
        return false;
    }
    return true;
}

// A request the module link refused is answered so, to the asker alone: one that could never be
// sent as an invalid command, one that finds too many waiting as busy. True when refused.
bool refused(ApiCommand& connection, int queued, const char* answer, int channel,
             const std::string& args) {
    if (queued == DanteModule::kRequestInvalid) {
        connection.reply("Invalid Command:%s\r\n", PrintableText(args).c_str());
        return true;
    }
    if (queued == DanteModule::kRequestBusy) {
        connection.reply("%s %d busy\r\n", answer, channel);
        return true;
    }
    return false;
}

}  // namespace

void ApiCommand::ApiConnectDante(const std::string& args) {
    const std::string text = TrimWhitespace(args);
    const size_t blank = text.rfind(' ');
    int channel = 0;
    if (blank == std::string::npos || !func_isInt(text.substr(0, blank), channel)) {
        reply("Invalid Command:%s\r\n", PrintableText(args).c_str());
        return;
    }
    std::string stream = text.substr(blank + 1);
    if (!stream.empty() && stream.front() == '"')
        stream.front() = ' ';
    if (!stream.empty() && stream.back() == '"')
        stream.pop_back();
    stream = TrimWhitespace(stream);
    const size_t at = stream.find('@');
    if (at == std::string::npos) {
        reply("Invalid Command:%s\r\n", PrintableText(args).c_str());
        return;
    }
    const std::string txChannel = stream.substr(0, at);
    const std::string txDevice = stream.substr(at + 1);
    DanteModule* dante = faces.device.GetDanteModule();
    const int queued = dante ? dante->ConnectChannel(txDevice, txChannel, channel) : 1;
    if (refused(*this, queued, "DanteConnect", channel, args))
        return;
    replyAndBroadcast("DanteConnect %d \"%s@%s\"\r\n", channel, PrintableText(txChannel).c_str(),
                      PrintableText(txDevice).c_str());
}

void ApiCommand::ApiConnectStatus(const std::string& args) {
    int channel = 0;
    if (!readChannel(*this, args, channel))
        return;
    LOG_DEBUG("ACK ConnectStatus %d", channel);
    DanteModule* dante = faces.device.GetDanteModule();
    const std::string status = dante ? dante->GetConnectStatus(static_cast<unsigned>(channel)) : "";
    // The names come from other devices on the network: data, never control characters.
    reply("DanteConnect %d \"%s\"\r\n", channel, PrintableText(status).c_str());
}

void ApiCommand::ApiDisconnect(const std::string& args) {
    int channel = 0;
    if (!readChannel(*this, args, channel))
        return;
    DanteModule* dante = faces.device.GetDanteModule();
    const int queued = dante ? dante->DisconnectChannel(channel) : 0;
    if (refused(*this, queued, "DanteDisconnect", channel, args))
        return;
    replyAndBroadcast("DanteDisconnect %d\r\n", channel);
}

void ApiCommand::ApiDanteInserted(const std::string& args) {
    if (TrimWhitespace(args).find("sta") == std::string::npos)
        return;
    reply("DanteInserted %d\r\n", faces.device.GetDeviceState().dantePlugged == "true");
}

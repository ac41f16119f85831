#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <memory>

#include "control/systemcontrol.h"
#include "control/usbcheck.h"
#include "dante/dantehandle.h"
#include "foundation/constants.h"
#include "foundation/logging.h"
#include "foundation/virwatchdog.h"
#include "hardware/boardhubhardware.h"
#include "hardware/hardwarecontrol2d.h"
#include "hardware/leds/currentled.h"
#include "interfaces/daemonfrontends.h"
#include "interfaces/factory/ftmtest.h"
#include "interfaces/text/apibroadcaster.h"
#include "interfaces/text/sshapicontrol.h"
#include "interfaces/web/wshandle.h"

namespace {
constexpr const char* kSoftName = "VelmorApp";
constexpr const char* kSoftType = "Velmor z100";
constexpr const char* kSoftVersion = "KQ_1.1.5";
constexpr const char* kDashes = "----------------------------------------";
}  // namespace

int main() {
    // A peer that goes away must cost a failed write, never the process.
    signal(SIGPIPE, SIG_IGN);

    InitLog(*GetLogCategory(), kLogConfPath);

    LOG_INFO("%s", kDashes);
    LOG_INFO("|    SoftName:       %s", kSoftName);
    LOG_INFO("|    SoftType:       %s", kSoftType);
    LOG_INFO("|    Version:        %s", kSoftVersion);
    LOG_INFO("|    BuildTime:  [%s-%s]", __DATE__, __TIME__);
    LOG_INFO("%s", kDashes);

    // The hub reaches the layers above it through the interfaces it owns.
    SystemControl& hub = SystemControl::getInstance();
    hub.hardware = std::make_unique<BoardHubHardware>();
    hub.texts = &ApiBroadcaster::getInstance();
    hub.web = &WSHandle::getInstance();
    hub.frontEnds = &DaemonFrontEnds::getInstance();
    hub.init();
    // The module gets its power-up pulse once the hub has started, before any thread may
    // power the unit on.
    DanteHandle& dante = DanteHandle::getInstance();
    hub.dante = &dante;

    VirWatchdog::getInstanc().start();
    UsbCheck::getInstance().start();
    FTMtest::getInstance().start();
    WSHandle::getInstance().start();
    CurrentLed::getInstance().start();
    dante.start();
    SshApiControl sshApiControl;
    sshApiControl.start();

    HardwareControl2D::getInstance().illusoryRun();

    // The other threads still run and use objects that a normal return would destroy
    // (the local listener among them): end the process here.
    _exit(0);
}

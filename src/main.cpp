#include <malloc.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

#include "control/usbcheck.h"
#include "daemonhub.h"
#include "dante/dantehandle.h"
#include "foundation/constants.h"
#include "foundation/logging.h"
#include "foundation/virwatchdog.h"
#include "hardware/hardwarecontrol2d.h"
#include "hardware/leds/currentled.h"
#include "interfaces/factory/ftmtest.h"
#include "interfaces/text/sshapicontrol.h"
#include "interfaces/web/wshandle.h"

namespace {
constexpr const char* kSoftName = "VelmorApp";
constexpr const char* kSoftType = "Velmor z100";
constexpr const char* kSoftVersion = "KQ_1.1.5";
constexpr const char* kDashes = "----------------------------------------";
}  // namespace

int main() {
    // One malloc arena for all threads: the C library's default of one per thread that
    // allocates (up to eight a core) costs resident pages each, for threads that allocate
    // little and seldom at once; each thread's own cache of small blocks still takes no lock.
    mallopt(M_ARENA_MAX, 1);
    // A peer that goes away must cost a failed write, never the process.
    signal(SIGPIPE, SIG_IGN);

    InitLog(*GetLogCategory(), kLogConfPath);

    LOG_INFO("%s", kDashes);
    LOG_INFO("|    SoftName:       %s", kSoftName);
    LOG_INFO("|    SoftType:       %s", kSoftType);
    LOG_INFO("|    Version:        %s", kSoftVersion);
    LOG_INFO("|    BuildTime:  [%s-%s]", __DATE__, __TIME__);
    LOG_INFO("%s", kDashes);

    SystemControl& hub = startDaemonHub();
    const HubFaces faces = hub.faces();

    VirWatchdog::getInstanc().start();
    UsbCheck usbCheck(hub);
    usbCheck.start();
    FTMtest::getInstance().start();
    WSHandle::getInstance().start();
    CurrentLed::getInstance().start();
    DanteHandle::getInstance().start();
    SshApiControl sshApiControl(faces);
    sshApiControl.start();

    HardwareControl2D::getInstance().illusoryRun();

    // The other threads still run and use objects that a normal return would destroy
    // (the USB check and the local listener among them): end the process here, with the log
    // written out.
    zlog_flush();
    _exit(0);
}

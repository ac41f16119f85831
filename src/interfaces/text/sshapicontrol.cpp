#include "interfaces/text/sshapicontrol.h"

#include <unistd.h>

void SshApiControl::run() {
    for (;;)
        pause();
}

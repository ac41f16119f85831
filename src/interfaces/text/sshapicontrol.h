#pragma once

#include "interfaces/text/apicontrol.h"

// The local text command listener on 127.0.0.1:1883 that SSH logins reach through
// ampconsole (SSH has already checked the user). Started once at start-up, never stopped.
class SshApiControl : public ApiControl {
public:
    explicit SshApiControl(const HubFaces& faces) { connect(faces); }

protected:
    Listener listener() const override;
};

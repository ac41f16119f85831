#pragma once

#include <atomic>
#include <string>

#include "control/accountscontrol.h"
#include "foundation/tinythread.h"

// The program's own SSH server on port 22, on libssh. The running system never builds one:
// remote shell access is the system's sshd, switched by the settings. A test or a build that
// wants it starts the thread.
//
// A client logs in with the stored SSH user name and password (checked against its crypt
// hash; three refused passwords end the connection) or, when an authorized-keys file is set,
// with that public key. A login runs the console client (ampconsole) on a pseudo-terminal
// when the client asked for one, else on pipes; commands ("exec") and subsystems (sftp) are
// refused. One detached thread per client, at most kSshMaxClients at once past their key
// exchange and as many at it (SshPlaces): a client has kSshLoginGrace to log in, and one that
// has not yet logged in may give its place up to a newcomer. Password checks take their turns
// in PasswordChecks: a share for each address and one limit for all.
class SSHServer : public TinyThread {
public:
    // The logins are checked against the accounts' stored SSH user, read as each client comes.
    explicit SSHServer(AccountsControl& accounts) : accounts(accounts) {}

    // The file holding the one public key that may log in; empty (the default) offers no
    // public-key login. Set before the thread starts.
    static void SetAuthorizedKeys(const std::string& path);
    // The accept loop ends before its next accept.
    static void Stop();

    // 0 after a stop, 1 when the library cannot be set up.
    int serve();

protected:
    void run() override;

private:
    AccountsControl& accounts;
    std::atomic<bool> running{false};
};

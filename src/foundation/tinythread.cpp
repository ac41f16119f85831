#include "foundation/tinythread.h"

int TinyThread::start() {
    pthread_t thread;
    m_lastStartResult = pthread_create(&thread, nullptr, &TinyThread::run0, this);
    return m_lastStartResult == 0 ? 1 : 0;
}

void* TinyThread::run0(void* object) {
    auto* self = static_cast<TinyThread*>(object);
    self->m_state = kRunning;
    self->m_threadId = pthread_self();
    pthread_detach(pthread_self());
    self->run();
    self->m_state = kStopped;
    self->m_threadId = 0;
    return nullptr;
}

/*
 * Queues shared texts under FLock and lets one thread send them in order, with the lock released
 * while it sends. Push, Close and Stop change the state and signal FWake; Run obeys a stop first,
 * then a waiting text, then a close code. Once set, the close code and the failed and stopping
 * flags are not cleared.
 */
#include "remote/remote_outbox.h"

// FThread is declared last in the class, so the lock, the queue and the flags exist before Run
// touches them.
TRemoteOutbox::TRemoteOutbox(TWrite Write, TCloseWith CloseWith, std::size_t Limit)
    : FWrite(std::move(Write)), FCloseWith(std::move(CloseWith)), FLimit(Limit), FThread([this] { Run(); }) {}

TRemoteOutbox::~TRemoteOutbox() { Stop(); }

void TRemoteOutbox::Stop() {
  {
    std::lock_guard lock(FLock);
    FStopping = true;
    FTexts.clear();
    FBytes = 0;
  }
  FWake.notify_all();
  // A separate lock lets several threads call Stop while only one joins; holding FLock here would
  // deadlock, as Run needs it to finish.
  std::lock_guard joining(FJoinLock);
  if (FThread.joinable()) FThread.join();
}

bool TRemoteOutbox::Push(TText Text) {
  bool taken = false;
  {
    std::lock_guard lock(FLock);
    if (FCloseCode != 0 || FFailed || FStopping) return false;
    if (FBytes + Text->size() > FLimit) {
      // Too slow a reader: what it has not taken is not worth sending.
      FTexts.clear();
      FBytes = 0;
      FCloseCode = kClosePolicy;
    } else {
      FBytes += Text->size();
      FTexts.push_back(std::move(Text));
      taken = true;
    }
  }
  FWake.notify_all();
  return taken;
}

void TRemoteOutbox::Close(int Code) {
  {
    std::lock_guard lock(FLock);
    if (FCloseCode != 0) return;
    FCloseCode = Code;
  }
  FWake.notify_all();
}

bool TRemoteOutbox::Finished() const {
  std::lock_guard lock(FLock);
  return FCloseCode != 0 || FFailed || FStopping;
}

std::size_t TRemoteOutbox::Waiting() const {
  std::lock_guard lock(FLock);
  return FBytes;
}

void TRemoteOutbox::Run() {
  std::unique_lock lock(FLock);
  while (true) {
    FWake.wait(lock, [this] { return FStopping || !FTexts.empty() || FCloseCode != 0; });
    if (FStopping) return;
    if (!FTexts.empty()) {
      TText text = std::move(FTexts.front());
      FTexts.pop_front();
      // Subtracted before the write, so the limit in Push does not count the text being sent.
      FBytes -= text->size();
      lock.unlock();
      const bool written = FWrite(*text);
      lock.lock();
      if (!written) {
        FFailed = true;
        FTexts.clear();
        FBytes = 0;
        return;
      }
      continue;
    }
    // Closed and nothing left before the close frame.
    const int code = FCloseCode;
    lock.unlock();
    FCloseWith(code);
    lock.lock();
    // Nothing follows the close frame, so later signals are ignored until Stop ends the thread.
    FWake.wait(lock, [this] { return FStopping; });
    return;
  }
}

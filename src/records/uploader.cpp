// The outbox uploader and its worker thread.

#include "records/uploader.h"

namespace bkn {

Uploader::~Uploader() { shutdown(); }

void Uploader::start(const std::string&, const std::string&) {}

bool Uploader::queue(bool, const std::string&) { return false; }

int32_t Uploader::attemptCount() const { return 0; }

int32_t Uploader::lastStatus() const { return 0; }

std::string Uploader::lastResultText() const { return {}; }

bool Uploader::sendingEnabled() const { return false; }

void Uploader::shutdown() { state_.reset(); }

void Uploader::workerMain(std::shared_ptr<State>) {}

void Uploader::sendOutbox(State&) {}

}  // namespace bkn

#pragma once
// Raised by work that stops because its job was asked to cancel; the job then
// ends as cancelled, not as failed.

#include <exception>

namespace job {

class Cancelled : public std::exception {
public:
    const char* what() const noexcept override { return "Traitement annulé"; }
};

} // namespace job

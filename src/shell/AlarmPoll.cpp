/*
 * Each tick leaves the link untouched and returns an outcome whose first field is true and whose
 * other fields are value-initialised.
 */
#include "AlarmPoll.h"

namespace varnox::shell {

AlarmPoll::AlarmPoll() {}
PollOutcome AlarmPoll::tick(link::RSComm&, bool) {
    return {true, {}, {}, {}};
}

}  // namespace varnox::shell

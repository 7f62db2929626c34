/*
 * Binds one controller to the session's own state and the front end's parts.
 */
#include "control/run_session.h"

#include <utility>

namespace corvane {

RunSession::RunSession(SessionParts parts)
    : plot_(parts.surface),
      controller_(parts.panel, RunRecords{params_, swarm_, flags_}, random_, plot_, parts.formats,
                  parts.jobs, std::move(parts.availableMemory), std::move(parts.writeReport)) {
    // Leaves no function chosen, so Set Para. refuses until chooseFunction.
    controller_.onLoad();
}

}  // namespace corvane

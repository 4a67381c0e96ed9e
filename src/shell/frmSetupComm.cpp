#include "frmSetupComm.h"

namespace varnox::shell {

frmSetupComm::frmSetupComm(ShellContext& context, QWidget* parent)
    : QDialog(parent), m_context(context) {}

}  // namespace varnox::shell

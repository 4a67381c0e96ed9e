#include "frmAbout.h"

namespace varnox::shell {

frmAbout::frmAbout(QWidget* parent) : QDialog(parent) {}

}  // namespace varnox::shell

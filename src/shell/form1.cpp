#include "shell/form1.h"

namespace tolvane {

Form1::Form1(QWidget* parent) : QMainWindow(parent) { setWindowTitle("Tolvane Corlune Pro"); }

} // namespace tolvane

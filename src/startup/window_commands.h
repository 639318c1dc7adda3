#pragma once

namespace bw {

class Dispatcher;
class MainWindow;

/// The commands about the main window itself, and the health probe that tells the pages the core is up.
void add_window_commands(Dispatcher& commands, MainWindow& main_window);

}  // namespace bw

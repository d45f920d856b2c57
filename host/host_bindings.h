#pragma once
// Installs the host's script classes before the first VM is made: System in
// every VM and the class "Quorvin". Timer and Facebook are registered by the
// modules whose groups hold them (the UI and net modules).
void installHostBindings();

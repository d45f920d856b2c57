#pragma once
// Installs the host's script classes before the first VM is made: System in
// every VM, the class "Quorvin", Timer with the UI group and Facebook with
// the net group.
void installHostBindings();

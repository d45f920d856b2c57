#pragma once
// The script class System, which every VM defines while it is set up.
namespace nlv {
class VM;
}

// Defines System with its methods, read-only properties and constants in
// the VM's root namespace.
void registerSystemClass(nlv::VM& vm);

// Makes every VM made from now on define System, and every application's
// VM the class "Quorvin" (start-up, before the first VM).
void installSystemClass();

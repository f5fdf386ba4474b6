# Checked builds. ZELVO_SANITIZE names the sanitizers every target (the JUCE
# modules included) is built with: "address,undefined" or "thread"; empty for
# none. Meant for Debug builds, where the JUCE assertions are compiled in.
set(ZELVO_SANITIZE "" CACHE STRING
  "Sanitizers to build with: address,undefined or thread; empty for none")

if(ZELVO_SANITIZE)
  # Frame pointers keep the reports' stacks whole, also through the system
  # libraries' callbacks.
  add_compile_options(-fsanitize=${ZELVO_SANITIZE} -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${ZELVO_SANITIZE})

  if(ZELVO_SANITIZE MATCHES "undefined")
    # Undefined behaviour in ZELVO's code ends the test that shows it, like an
    # ASan report. Only reports that may go on can be suppressed, so the JUCE
    # modules keep that ability for the few faults of theirs listed in
    # tests/sanitizers/ubsan.supp; halt_on_error stops at any other.
    add_compile_options(-fno-sanitize-recover=all)
    set(ZELVO_JUCE_SANITIZE_OPTIONS -fsanitize-recover=undefined)
  endif()

  # In a Debug build a failed jassert only prints a line unless a debugger is
  # attached, and a test would go on and pass. Here it stops the process on
  # the spot, with the sanitizer's stack of the call that broke the assertion
  # (JUCE leaves this macro to its users to define).
  add_compile_definitions(
    "$<$<CONFIG:Debug>:JUCE_LOG_CURRENT_ASSERTION=juce::logAssertion(__FILE__,__LINE__),__builtin_trap()>")

  # Leaks are LeakSanitizer's to find. JUCE's own detector only counts the
  # instances of its classes still alive when the program's statics go, and
  # GoogleTest keeps the values of parameterised tests alive to the very end
  # on purpose, so it would stop every such test program on its way out.
  add_compile_definitions(JUCE_CHECK_MEMORY_LEAKS=0)
endif()

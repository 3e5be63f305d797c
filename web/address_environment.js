// Emitted at the start of the script of a measurement or test page only, whose build asks for it
// (the target property HURLBANE_WEB_ADDRESS_ENVIRONMENT, cmake/HurlbaneWeb.cmake): the page's
// query parameters with upper-case names become environment variables of its program, so that one
// build runs many ways: stress.html?STRESS=text runs with STRESS=text. A published page never
// has it, so no address can change what its program does.

Module['preRun'] = [].concat(Module['preRun'] || [], function() {
  if (typeof location == 'undefined' || typeof ENV == 'undefined') return;
  new URLSearchParams(location.search).forEach(function(value, name) {
    if (/^[A-Z][A-Z0-9_]*$/.test(name)) ENV[name] = value;
  });
});

// The single-thread program's WebAssembly is embedded in its script. The
// runtime would fetch it as a data: address first; here it is decoded and
// instantiated at once, so that a page opened as a file, which may fetch
// nothing, starts it with no request at all.
Module['instantiateWasm'] = function(imports, receive) {
  WebAssembly.instantiate(tryParseAsDataURI(wasmBinaryFile), imports).then(function(made) {
    receive(made.instance, made.module);
  }, abort);
  return {};
};

// The page's side of the program, run before it starts: the canvas, the command line from the
// page's address, the data folders in the browser's storage, downloads and sharing.
var Module = typeof Module !== "undefined" ? Module : {};
Module.canvas = Module.canvas || document.getElementById("canvas");

// Options the page's address may give, each to one option of the program with its value as one
// argument (nothing in the address is read as more than that):
//   ?script=<a script, as JSON>     plays it, with its trace in /tmp/trace.jsonl and its screenshots
//                                   in /tmp/shots (the page's test reads both back)
//   ?trace=1                        the trace without a script
//   ?fixed-dt=S  ?seed=N  ?scene=NAME  ?exit-after=S
(function () {
  var query = new URLSearchParams(window.location.search);
  var args = [];
  var script = query.get("script");
  Module.wrTracePath = "/tmp/trace.jsonl";
  if (script !== null) args.push("--script", "/tmp/script.json", "--screenshot-dir", "/tmp/shots");
  if (script !== null || query.get("trace") === "1") args.push("--trace", Module.wrTracePath);
  ["fixed-dt", "seed", "scene", "exit-after"].forEach(function (name) {
    var value = query.get(name);
    if (value !== null) args.push("--" + name, value);
  });
  Module.arguments = args;

  // Preferences, private storage and the gallery live under the home folder (as on a desktop),
  // which is kept in the browser's IndexedDB: read back before the program starts, and written
  // out after every change the program makes there. Files are written whole and renamed into
  // place by the program, so what is stored is always a complete file.
  var home = "/home/web_user";
  var syncing = false, again = false;
  function store() {
    if (syncing) { again = true; return; }
    syncing = true;
    FS.syncfs(false, function (err) {
      syncing = false;
      if (err) console.error("washroom: the browser's storage could not be written: " + err);
      if (again) { again = false; store(); }
      else if (Module.wrStored) Module.wrStored();
    });
  }
  Module.wrStore = store;
  function underHome(path) { return path === home || path.indexOf(home + "/") === 0; }
  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () {
    if (script !== null) FS.writeFile("/tmp/script.json", script);
    FS.mkdirTree(home);
    FS.mount(IDBFS, {}, home);
    addRunDependency("wr-storage");
    FS.syncfs(true, function (err) {
      if (err) console.error("washroom: the browser's storage could not be read: " + err);
      // Every change the program makes under the home folder ends in one of these calls: a
      // file written and closed, renamed into place, removed, or a folder made or removed.
      var changed = function (path) { if (path && underHome(path)) setTimeout(store, 0); };
      var close = FS.close;
      FS.close = function (stream) {
        var written = stream && (stream.flags & 3) !== 0 ? stream.path : null;
        var result = close.apply(FS, arguments);
        changed(written);
        return result;
      };
      ["rename", "unlink", "rmdir", "mkdir"].forEach(function (name) {
        var call = FS[name];
        FS[name] = function (path, other) {
          var result = call.apply(FS, arguments);
          changed(name === "rename" ? other : path);
          return result;
        };
      });
      removeRunDependency("wr-storage");
    });
  });
  window.addEventListener("pagehide", store);

  Module.wrOfferDownload = function (path, name) {
    var blob = new Blob([FS.readFile(path)], { type: "image/png" });
    var a = document.createElement("a");
    a.href = URL.createObjectURL(blob);
    a.download = name;
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(function () { URL.revokeObjectURL(a.href); }, 10000);
  };
  Module.wrShareFile = function (path, subject, text) {
    var name = path.substring(path.lastIndexOf("/") + 1);
    var file = new File([FS.readFile(path)], name, { type: "image/png" });
    var data = { files: [file], title: subject, text: text };
    if (navigator.canShare && navigator.canShare(data)) {
      navigator.share(data).catch(function (err) {
        // The player closing the sheet is an answer; anything else falls back to the download.
        if (!err || err.name !== "AbortError") Module.wrOfferDownload(path, name);
      });
    } else {
      Module.wrOfferDownload(path, name);
    }
  };

  // The exit status of a run that ended (a script's end); the page's test reads it.
  Module.wrRunEnded = function (status) { Module.wrExitStatus = status; store(); };
  Module.print = function (text) { console.log(text); };
  Module.printErr = function (text) { console.error(text); };
})();

// The phone's on-screen keyboard for the game's input fields (the shop's code field). SDL's web port
// opens none, so the page keeps a text field of its own (#keyboard in index.html): visually
// transparent, laid over the game's field in focus. A tap on a field focuses it at once, inside the
// tap (a phone shows its keyboard only for a focus given in a touch), and whatever its value becomes
// (keys, Backspace, a paste, an autocorrect's replacement, an input method's composition) is typed
// into the game's field through the game's own text entry (src/frontend/web/play.cpp: boingy_type,
// boingy_key), so the same rules hold as for a desktop's keyboard. The game stays laid out for the
// whole screen while the keyboard is up; the picture is moved up, if need be, to keep the field in
// sight above it.
// (Emscripten puts this after web/pre.js inside the game's script: boingyRunning and
// Module.boingyFrameDone are at hand.)

var boingyKeyboard = document.getElementById('keyboard');
// While the page's field types into the game's: { text: what the game's field holds, rect: where
// it is drawn, [x, y, w, h] in the canvas's CSS pixels; width, height: the canvas's size then;
// keyboardSeen: the on-screen keyboard has been up; place: where boingyPlace put things }. Null
// otherwise.
var boingyTyping = null;
var boingyComposing = false;
// Set while the page itself takes the focus from its field, which then ends nothing.
var boingyQuietBlur = false;
// SDL's key codes of the keys passed on to the game.
var boingyKeyCodes = { Backspace: 8, Enter: 13, Escape: 27 };
// How much of the screen's height must stay uncovered for the keyboard to count as closed.
var boingyKeyboardClosed = 0.85;

// The page's field follows the keyboard itself where the browser tells its geometry: nothing is
// resized or scrolled when it opens.
if (navigator.virtualKeyboard) {
  try {
    navigator.virtualKeyboard.overlaysContent = true;
  } catch (error) {}
}

// A field as the game tells it (src/frontend/web/play.cpp): { rect, text }, or null.
function boingyField(pointer) { return JSON.parse(UTF8ToString(pointer)); }

function boingyTypeIntoGame(text) {
  var size = lengthBytesUTF8(text) + 1;
  var buffer = _malloc(size);
  stringToUTF8(text, buffer, size);
  _boingy_type(buffer);
  _free(buffer);
}

// A tap or click let go at (x, y), in the page's CSS pixels, on the game's canvas: on an input
// field, the page's field takes the focus now, while the touch lasts. The game gives its field the
// focus when it reads the same release in its next frame.
function boingyTap(target, x, y) {
  var canvas = Module['canvas'];
  if (!boingyRunning || !boingyKeyboard || target !== canvas || boingyTyping) return;
  var box = canvas.getBoundingClientRect();
  var field = boingyField(_boingy_input_field_at(x - box.left, y - box.top));
  if (!field || !field.rect) return;
  boingyTyping = { text: field.text, rect: field.rect, width: canvas.clientWidth, height: canvas.clientHeight, keyboardSeen: false };
  // The game keeps the size it has now, whatever the keyboard does to the page's.
  canvas.style.width = boingyTyping.width + 'px';
  canvas.style.height = boingyTyping.height + 'px';
  boingyKeyboard.value = field.text;
  boingyKeyboard.style.pointerEvents = 'auto';
  boingyPlace();
  boingyKeyboard.focus({ preventScroll: true });
  boingyCaretToEnd();
}
document.addEventListener('touchend', function (event) {
  var touch = event.changedTouches[0];
  if (touch) boingyTap(event.target, touch.clientX, touch.clientY);
}, true);
document.addEventListener('mouseup', function (event) {
  if (event.button === 0) boingyTap(event.target, event.clientX, event.clientY);
}, true);

// The typing is over (the game's field lost the focus, or the page's did): the keyboard goes away
// with the page's field's focus, and the game fills the page again.
function boingyStopTyping() {
  if (!boingyTyping) return;
  boingyTyping = null;
  boingyComposing = false;
  if (document.activeElement === boingyKeyboard) {
    boingyQuietBlur = true;
    boingyKeyboard.blur();
    boingyQuietBlur = false;
  }
  boingyKeyboard.value = '';
  boingyKeyboard.style.pointerEvents = 'none';
  var canvas = Module['canvas'];
  canvas.style.width = '';
  canvas.style.height = '';
  canvas.style.transform = '';
}

// The page ends the typing: in the game as a tap elsewhere does, then on the page.
function boingyEndTyping() {
  if (!boingyTyping) return;
  boingyTypeValue();
  _boingy_end_typing();
  boingyStopTyping();
}

// After each of the game's frames: the game may have ended the typing (a tap elsewhere, Enter, the
// field hidden), moved its field, or changed its text; or it has just given its field the focus,
// and takes what was typed before (the tap's frame had not run yet).
function boingyFollowGame() {
  if (!boingyTyping) return;
  var field = boingyField(_boingy_text_field());
  if (!field) return boingyStopTyping();
  // A frame that drew nothing (a minimized window) leaves the field where it was.
  if (field.rect) boingyTyping.rect = field.rect;
  if (field.text !== boingyTyping.text && !boingyComposing) {
    boingyTyping.text = field.text;
    boingyKeyboard.value = field.text;
    boingyCaretToEnd();
  } else {
    boingyTypeValue();
  }
  boingyPlace();
}
var boingyFrameDoneBefore = Module['boingyFrameDone'];
Module['boingyFrameDone'] = function (workMs) {
  boingyFrameDoneBefore(workMs);
  boingyFollowGame();
};

// The page's field's value into the game's field: the characters after the part both have in
// common are erased with Backspace and the rest typed, so any edit (a key, a paste, a word
// replaced, a composition) comes out as the same text. The game's rules may refuse some of it (its
// length, control characters): once no composition is under way the page's field is set to what
// the game's holds. The word a keyboard is still composing is typed as it goes, so the game's
// field shows it: the page's field is not seen.
function boingyTypeValue() {
  if (!boingyTyping) return;
  var had = Array.from(boingyTyping.text);
  var now = Array.from(boingyKeyboard.value);
  var same = 0;
  while (same < had.length && same < now.length && had[same] === now[same]) same++;
  if (same === had.length && same === now.length) return;
  for (var i = same; i < had.length; i++) _boingy_key(boingyKeyCodes.Backspace);
  if (same < now.length) boingyTypeIntoGame(now.slice(same).join(''));
  var field = boingyField(_boingy_text_field());
  if (!field) return;
  boingyTyping.text = field.text;
  if (!boingyComposing && boingyKeyboard.value !== field.text) {
    boingyKeyboard.value = field.text;
    boingyCaretToEnd();
  }
}

// The game's caret is at the end of its text: so is the page's field's, which cannot be seen, so
// that a tap into it does not type into the middle. A range selected (to paste over) stays.
function boingyCaretToEnd() {
  var k = boingyKeyboard;
  if (!boingyTyping || boingyComposing || document.activeElement !== k || k.selectionStart !== k.selectionEnd) return;
  if (k.selectionEnd !== k.value.length) k.setSelectionRange(k.value.length, k.value.length);
}

if (boingyKeyboard) {
  boingyKeyboard.addEventListener('input', boingyTypeValue);
  boingyKeyboard.addEventListener('compositionstart', function () { boingyComposing = true; });
  boingyKeyboard.addEventListener('compositionend', function () {
    boingyComposing = false;
    boingyTypeValue();
  });
  // SDL listens for keys on the window: it would type them a second time, and it refuses
  // Backspace's own action. Enter (the keyboard's "done") and Esc go to the game as keys, as on the
  // desktop: in a field both end the typing.
  boingyKeyboard.addEventListener('keydown', function (event) {
    event.stopPropagation();
    if (event.isComposing || !boingyTyping) return;
    var code = event.key === 'Enter' || event.keyCode === 13 ? boingyKeyCodes.Enter : event.key === 'Escape' ? boingyKeyCodes.Escape : 0;
    if (!code) return;
    event.preventDefault();
    boingyTypeValue();
    _boingy_key(code);
    boingyFollowGame();
  });
  ['keyup', 'keypress'].forEach(function (name) {
    boingyKeyboard.addEventListener(name, function (event) { event.stopPropagation(); });
  });
  // The page refuses these for the game (web/pre.js); in the field they are the paste menu and the
  // selection.
  ['contextmenu', 'selectstart', 'touchmove'].forEach(function (name) {
    boingyKeyboard.addEventListener(name, function (event) { event.stopPropagation(); });
  });
  // The system took the keyboard away (iOS's "done" above it, the page hidden): the typing ends.
  boingyKeyboard.addEventListener('blur', function () {
    if (!boingyQuietBlur) boingyEndTyping();
  });
  document.addEventListener('selectionchange', boingyCaretToEnd);
}

// What of the page the keyboard leaves in sight, in the canvas's CSS pixels from its top: the
// keyboard's own geometry where the browser tells it, else the visual viewport (which shrinks when
// the keyboard opens, and may be moved down the page).
function boingyUncovered() {
  var full = boingyTyping.height;
  var keyboard = navigator.virtualKeyboard;
  if (keyboard && keyboard.overlaysContent && keyboard.boundingRect && keyboard.boundingRect.height > 0) {
    return { top: 0, bottom: Math.min(full, keyboard.boundingRect.y) };
  }
  var view = window.visualViewport;
  if (!view) return { top: 0, bottom: Math.min(full, window.innerHeight) };
  return { top: view.offsetTop, bottom: Math.min(full, view.offsetTop + view.height) };
}

// The page's field over the game's, and the picture moved up just enough to keep the field above
// the keyboard (its top stays in sight first). When a keyboard that was up is gone (Android's back
// closes it and leaves the focus), the typing ends.
function boingyPlace() {
  if (!boingyTyping) return;
  var canvas = Module['canvas'];
  var r = boingyTyping.rect;
  var seen = boingyUncovered();
  var margin = 8;
  var up = Math.max(0, Math.min(r[1] + r[3] + margin - seen.bottom, r[1] - seen.top - margin));
  // Written only when changed: this runs after every frame.
  var place = [up, r[0], r[1] - up, r[2], r[3]].join(' ');
  if (place !== boingyTyping.place) {
    boingyTyping.place = place;
    canvas.style.transform = up > 0 ? 'translateY(' + (-up) + 'px)' : '';
    var style = boingyKeyboard.style;
    style.left = r[0] + 'px';
    style.top = r[1] - up + 'px';
    style.width = r[2] + 'px';
    style.height = r[3] + 'px';
  }
  var open = seen.bottom - seen.top < boingyKeyboardClosed * boingyTyping.height;
  if (open) boingyTyping.keyboardSeen = true;
  else if (boingyTyping.keyboardSeen) boingyEndTyping();
}

// Whatever scrolls the page (a browser bringing its focused field into view) is undone: the game
// is laid out for the whole screen. A page of another width (turned) ends the typing.
function boingyViewChanged() {
  if (window.scrollX || window.scrollY) window.scrollTo(0, 0);
  if (!boingyTyping) return;
  if (Math.abs(window.innerWidth - boingyTyping.width) > 1) return boingyEndTyping();
  boingyPlace();
}
window.addEventListener('resize', boingyViewChanged);
window.addEventListener('scroll', boingyViewChanged);
if (window.visualViewport) {
  window.visualViewport.addEventListener('resize', boingyViewChanged);
  window.visualViewport.addEventListener('scroll', boingyViewChanged);
}
if (navigator.virtualKeyboard) navigator.virtualKeyboard.addEventListener('geometrychange', boingyViewChanged);

// The back gesture ended the typing in the game (web/pre.js, boingy_back), or the page was hidden.
window.addEventListener('popstate', boingyFollowGame);
document.addEventListener('visibilitychange', function () {
  if (document.visibilityState === 'hidden') boingyEndTyping();
});

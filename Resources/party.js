"use strict";
// The phone's side of the party: one WebSocket to the game for live state, swipes and
// added cards. No framework, nothing fetched from anywhere else.
(() => {
  const element = (id) => document.getElementById(id);
  const party = element("party");
  const card = element("card");
  const cardText = element("cardText");
  const buttons = [element("swipeLeft"), element("swipeRight")];
  const field = element("cardField");
  const send = element("send");
  const addStatus = element("addStatus");
  const path = location.pathname.endsWith("/") ? location.pathname : location.pathname + "/";
  const socket = new WebSocket("ws://" + location.host + path + "live");
  let joined = false;
  let playing = false;
  let ended = false;

  const end = (text) => {
    if (ended) return;
    ended = true;
    buttons.forEach((button) => { button.disabled = true; });
    send.disabled = true;
    party.setAttribute("aria-hidden", "true");
    element("messageText").textContent = text;
    element("message").hidden = false;
  };

  const show = (state) => {
    playing = state.playing === true;
    party.dataset.mode = state.mode === "tessarin" ? "tessarin" : "zarvish";
    element("title").textContent = state.title || "";
    element("progress").textContent = playing ? state.progress || "" : "";
    card.classList.remove("leaving-left", "leaving-right");
    if (!playing) cardText.textContent = "Waiting for the next game on the big screen…";
    else if (typeof state.card === "string") cardText.textContent = state.card;
    else cardText.textContent = "Out of cards!";
    const canSwipe = playing && typeof state.card === "string";
    buttons.forEach((button) => { button.disabled = !canSwipe || ended; });
  };

  const receive = (event) => {
    let message;
    try {
      message = JSON.parse(event.data);
    } catch (error) {
      return;
    }
    if (message.type === "state") show(message);
    else if (message.type === "added") {
      field.value = "";
      addStatus.textContent = "Added to tonight's pack.";
    } else if (message.type === "refused") addStatus.textContent = message.reason || "The card was not added.";
  };

  const swipe = (direction) => {
    if (!playing || ended || socket.readyState !== WebSocket.OPEN) return;
    card.classList.add(direction === "left" ? "leaving-left" : "leaving-right");
    socket.send(JSON.stringify({ type: "swipe", direction }));
    // The big screen may not take the swipe (an ad or an alert is up): the card comes back.
    setTimeout(() => card.classList.remove("leaving-left", "leaving-right"), 800);
  };

  socket.addEventListener("open", () => { joined = true; });
  socket.addEventListener("message", receive);
  socket.addEventListener("close", (event) => {
    if (event.reason === "full") end("The party is full: 16 phones have joined. Try again when one leaves.");
    else if (event.reason === "refused" || !joined) end("This link is no longer valid. Scan the code on the big screen again.");
    else end("The game has closed the party. Thanks for playing!");
  });

  buttons[0].addEventListener("click", () => swipe("left"));
  buttons[1].addEventListener("click", () => swipe("right"));

  let start = null;
  card.addEventListener("touchstart", (event) => {
    if (event.touches.length === 1) start = { x: event.touches[0].clientX, y: event.touches[0].clientY };
  }, { passive: true });
  card.addEventListener("touchend", (event) => {
    if (!start || event.changedTouches.length !== 1) return;
    const dx = event.changedTouches[0].clientX - start.x;
    const dy = event.changedTouches[0].clientY - start.y;
    start = null;
    if (Math.abs(dx) > 60 && Math.abs(dx) > 1.5 * Math.abs(dy)) swipe(dx < 0 ? "left" : "right");
  });

  const addCard = () => {
    const text = field.value.trim();
    if (!text) {
      addStatus.textContent = "Write a card first.";
      return;
    }
    if (ended || socket.readyState !== WebSocket.OPEN) return;
    addStatus.textContent = "Sending…";
    socket.send(JSON.stringify({ type: "add", text }));
  };
  send.addEventListener("click", addCard);
  field.addEventListener("keydown", (event) => {
    if (event.key === "Enter" && !event.shiftKey) {
      event.preventDefault();
      addCard();
    }
  });
})();

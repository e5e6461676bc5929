// The one current place, held in step with the history (the window's, a
// desk tab's own, or one handed in), and the moves through it. Each move
// keeps the scroll of the place left, and a move the history reports lands
// where that place was left.
import { useCallback, useEffect, useLayoutEffect, useRef, useState, type RefObject } from 'react';
import { Navigation, TabHistory, WindowHistory, type DeskTabAddress, type PlaceHistory } from '../history';
import { readPlace, type Destination, type Place, type PlaceCatalogue } from '../place';
import { ScrollMemory } from './scroll-memory';

export function usePlaceNavigation(
  givenHistory: PlaceHistory | undefined,
  deskTab: DeskTabAddress | null,
  catalogue: PlaceCatalogue,
  scroller: RefObject<HTMLDivElement>,
) {
  const [history] = useState<PlaceHistory>(
    () => givenHistory ?? (deskTab !== null ? new TabHistory(deskTab.tab, deskTab.place) : new WindowHistory()),
  );
  const [place, setPlace] = useState<Place>(() => readPlace(history.state(), catalogue));
  // The film holds a history entry, so it waits for the navigation to exist.
  const [navigationReady, setNavigationReady] = useState(false);
  const navigation = useRef<Navigation | null>(null);
  const [scrollMemory] = useState(() => new ScrollMemory());
  const pendingScroll = useRef<number | null>(null);
  const ownMove = useRef(false);

  useEffect(() => {
    const moves = new Navigation(history, { catalogue, inDeskTab: deskTab !== null });
    navigation.current = moves;
    setNavigationReady(true);
    let shown = moves.place;
    setPlace(shown);
    const stop = moves.subscribe((next) => {
      if (!ownMove.current) pendingScroll.current = scrollMemory.moved(shown, next);
      shown = next;
      setPlace(next);
    });
    return () => {
      stop();
      moves.dispose();
      navigation.current = null;
      setNavigationReady(false);
    };
  }, [history, catalogue, scrollMemory, deskTab]);

  useLayoutEffect(() => {
    const top = pendingScroll.current;
    pendingScroll.current = null;
    if (top !== null && scroller.current) scroller.current.scrollTop = top;
  }, [place, scroller]);

  const own = useCallback((move: () => void) => {
    ownMove.current = true;
    try {
      move();
    } finally {
      ownMove.current = false;
    }
  }, []);

  const go_to = useCallback(
    (destination: Destination, replace = false) => {
      const moves = navigation.current;
      if (!moves) return;
      pendingScroll.current = scrollMemory.moving(moves.place, destination.screen, replace, scroller.current?.scrollTop ?? 0);
      own(() => moves.go_to(destination, replace));
    },
    [own, scrollMemory, scroller],
  );

  // Moving back through the history is reported by the history; at the
  // bottom of it the move is a replace made here.
  const go_back = useCallback(() => {
    const moves = navigation.current;
    if (!moves) return;
    if (moves.place.depth > 0) moves.go_back();
    else own(() => moves.go_back());
  }, [own]);

  const go_home = useCallback(() => {
    const moves = navigation.current;
    if (!moves) return;
    if (moves.place.depth > 0) moves.go_home();
    else own(() => moves.go_home());
  }, [own]);

  return { navigation, place, navigationReady, go_to, go_back, go_home };
}

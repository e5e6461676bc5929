import { describe, expect, it } from 'vitest';
import { mount } from '../notebook/testing/page';
import { NavigationBar } from './NavigationBar';

describe('the navigation bar', () => {
  it("names the investigation in the breadcrumb without a Tab stop that does nothing", async () => {
    const page = await mount(
      <NavigationBar
        page="workspace"
        navigate={() => undefined}
        canGoBack={false}
        canGoForward={false}
        goBack={() => undefined}
        goForward={() => undefined}
        colorMode="light"
        toggleColorMode={() => undefined}
        notebookTitle="Untitled investigation"
      />,
    );
    const current = page.querySelector('[aria-current="page"]');
    expect(current?.textContent).toBe('Untitled investigation');
    expect(current?.hasAttribute('tabindex')).toBe(false);
  });
});

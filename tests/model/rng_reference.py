# Independent reference of the written seeding algorithm and shift register.
M32=0xffffffff
def s32(x):
    x&=M32
    return x-(1<<32) if x>>31 else x
def ref(count, seed, nwords):
    if count<=0: count=47
    if count>1023: count=1023
    lcg=s32((seed|1)*1977187397)
    ind=(abs(seed)%112)+1
    div=19004269//count+1
    tab=[]
    for k in range(count):
        lcg=s32(lcg*78125); tab.append(lcg)
    st={'lcg':lcg,'ind':ind}
    def step():
        st['ind']=(st['ind']*113)%19004269
        j=st['ind']//div
        res=tab[j]
        st['lcg']=s32(st['lcg']*78125)
        tab[j]=st['lcg']
        return res&M32
    ra=[step() for k in range(16384)]
    for sh in (7,13,19):
        for k in range(16384): ra[k]^=step()>>sh
    nd=16384
    out=[]
    for _ in range(nwords):
        n=nd
        w=ra[(n-470)&16383]^ra[(n-1585)&16383]^ra[(n-6987)&16383]^ra[(n-9688)&16383]
        nd=n+1; ra[nd&16383]=w; out.append(w)
    return out
for cnt,seed in [(0,12345),(1023,12345),(0,-7),(46,12345)]:
    print(cnt,seed,[hex(w) for w in ref(cnt,seed,5)])
w=ref(0,12345,10005)
print('word 10000..10004',[hex(x) for x in w[10000:10005]])

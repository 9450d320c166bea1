# Reference values for the model tests, computed independently of the C++ code:
# the smooth-cutoff fixed point, the double-well normalisation (Simpson), the wall minimum.
def U(rr): return 4*(rr**-4-rr**-2)
def F(rr): return (32/rr**2-16)/rr**3
for c in (4.0, 2.232):
    r0=0.7*c
    for it in range(3000):
        g=F(r0*r0)*r0; m=4*U(r0*r0)/(r0*g)+1; rn=c/math.sqrt(m)
        if abs(1-rn/r0)<=1e-15: break
        r0=rn
    A=U(rn*rn)/(c*c-rn*rn)**2; B=-F(rn*rn)/(c*c-rn*rn)
    print(c, it, rn, A, B, -4*A)
# double well normalisation by plain composite Simpson on [1, c^2]
a,b,c=1.25,1.4,2.0
def P(s): return (1-s)*(a*a-s)*(b*b-s)*(c*c/s-1)**2
n=200000; h=(c*c-1)/n
S=P(1)**2+P(c*c)**2+sum((4 if k%2 else 2)*P(1+k*h)**2 for k in range(1,n))
print('DW A', (512/1155)/(S*h/3))
# wall: zero force and energy
x=0.625**0.25; w=3*math.pi/4
print('wall', x, w*(5/(24*x**6)-1/x**2), (5/(24*x**6)-1/x**2))
